/*
 * Runs the client end of a link to a hardware service: it asks the service for port names, opens
 * the ports, confirms, and then trades messages until either side ends the link. Callers' threads
 * send through PortFor, while the receive thread feeds HandleMessage, which checks a message
 * before passing it to the callback. The port set lives in ports_ under connectionLock_; whoever
 * moves it out must release it outside that lock. Connect and Disconnect also hold connectLock_
 * for their whole run. The Tolvar class adds lamps and a digit display, which stay silent until
 * both the link and the device are up.
 */
#include "hardware/controller/Controller.h"

#include "gp/locale/PositionalFormat.h"
#include "gp/system/Log.h"
#include "gp/text/Convert.h"
#include "hardware/ipc/SocketFolder.h"

#include <algorithm>
#include <cmath>

namespace MV::MHL2 {

namespace {

constexpr const char* kChannel = "+MHL.Controller";
// Off unless the settings list it: no service at all is the usual case and must not fill the host's console.
constexpr const char* kQuietChannel = "-MHL.Controller";
// Either of these trace codes turns on the timing of entry messages in HandleMessage.
constexpr std::uint32_t kTraceAll = FourCC("All ");
constexpr std::uint32_t kTraceIpc = FourCC("ipc ");

void Log(std::u16string_view text) {
    GP::WriteLogLine(kChannel, text);
}
void LogQuietly(std::u16string_view text) {
    GP::WriteLogLine(kQuietChannel, text);
}
void Log(std::u16string_view format, std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    GP::WriteLogLine(kChannel,
                     GP::PositionalFormat(format)(GP::Utf8ToWString(a), GP::Utf8ToWString(b), GP::Utf8ToWString(c)));
}

} // namespace

// The send ports are shared so that a caller holding a copy from PortFor can finish its send while
// the set is being released. The receive port has one owner, because whoever holds it must stop
// and join its thread. midi stays null unless the client type is kClientMidi.
struct Controller::Ports {
    std::shared_ptr<IPCSendPort> send;
    std::shared_ptr<IPCSendPort> midi;
    std::unique_ptr<IPCReceivePort> receive;
};

Controller::Controller(std::size_t indicatorCount)
    : ControllerBase(indicatorCount) {
    (void)connectLock_.Create();
    (void)connectionLock_.Create();
}

// The port handlers capture this, so the ports must be gone before the members are. The second
// JoinRetired collects a receive port that its own thread parked after Disconnect had looked.
Controller::~Controller() {
    Disconnect();
    JoinRetired();
}

bool Controller::ConnectStompel2(std::uint32_t productCode, std::u16string_view productName, std::uint32_t clientType,
                                 ControllerCallback* callback) {
    return Connect(kStompel2DeviceCode, productCode, productName, clientType, callback);
}

bool Controller::ConnectStompel3(std::uint32_t productCode, std::u16string_view productName, std::uint32_t clientType,
                                 ControllerCallback* callback) {
    return Connect(kStompel3DeviceCode, productCode, productName, clientType, callback);
}

// When already connected this returns true at once and ignores the arguments, so a different
// callback or product code takes effect only after a Disconnect.
bool Controller::Connect(std::uint32_t deviceCode, std::uint32_t productCode, std::u16string_view productName,
                         std::uint32_t clientType, ControllerCallback* callback) {
    GP::MutexLock serial(connectLock_);
    if (connected()) return true;
    // Empties retired_ before a new receive port can need the slot; otherwise a later drop would
    // overwrite, and so destroy, the port still parked there.
    JoinRetired();
    // Ports of a dropped connection.
    ReleasePorts(TakePorts());
    lastError_.store(0, std::memory_order_release);
    // Must be set before ConfirmConnection starts the receive thread, since HandleMessage turns
    // away messages while the callback is null.
    callback_.store(callback, std::memory_order_release);
    try {
        // A service too old for us is refused without more words.
        if (!ServiceVersionAccepted()) return false;
        PortNames names;
        if (RequestPortNames(deviceCode, productCode, productName, clientType, names)) {
            if (auto ports = OpenPorts(names, clientType)) ConfirmConnection(std::move(ports), names.receive);
        }
    } catch (...) {
        // An exception may come after ConfirmConnection has published the ports. Without a
        // finished connection they are taken back here, so that PortFor stops handing them out.
        if (!connected()) ReleasePorts(TakePorts());
    }
    if (!connected()) {
        if (lastError_.load(std::memory_order_acquire) == kErrorNotFound)
            LogQuietly(u"Unable to connect to hardware controller");
        else
            Log(u"Unable to connect to hardware controller");
    }
    return connected();
}

bool Controller::ServiceVersionAccepted() {
    // The service may have to be started first, a bounded number of times. One that does not answer at all is not
    // refused here: the connect request finds it missing.
    Message version(Request::kServiceVersion, 16, 4);
    // Goes through the main handler because no port exists yet. The loop ends at the first answer,
    // at the first failed start, or after kMaxServiceStarts starts.
    bool answered = SendToHardwareMainHandler(version);
    for (int starts = 0; !answered && starts < kMaxServiceStarts && StartHardwareService(); ++starts) {
        answered = SendToHardwareMainHandler(version);
    }
    if (!answered) return true;
    const auto word = version.ReplyU32(16);
    if (word && *word >= kMinimumServiceVersion) return true;
    // An answer too short to hold the version word also ends here and counts as too old.
    lastError_.store(kErrorVersion, std::memory_order_release);
    return false;
}

bool Controller::RequestPortNames(std::uint32_t deviceCode, std::uint32_t productCode, std::u16string_view productName,
                                  std::uint32_t clientType, PortNames& names) {
    Message request(Request::kConnect, 24, kConnectReplyBytes);
    // Leaves room for the terminator, which the transmitted count includes: a six-unit name that
    // fits is sent as count 7 followed by 14 bytes.
    const std::size_t units = std::min(productName.size(), kMaxProductNameUnits - 1);
    request.U32(deviceCode).U32(productCode).U32(clientType).U32(static_cast<std::uint32_t>(units + 1));
    for (std::size_t i = 0; i < units; ++i) {
        // Units are split by hand, low byte first, so the layout does not depend on the byte order
        // of the machine.
        const std::uint8_t unit[2] = {static_cast<std::uint8_t>(productName[i] & 0xFF),
                                      static_cast<std::uint8_t>(productName[i] >> 8)};
        request.Bytes(unit);
    }
    const std::uint8_t nul[2] = {0, 0};
    request.Bytes(nul);

    if (!SendToHardwareMainHandler(request)) {
        lastError_.store(kErrorNotFound, std::memory_order_release);
        LogQuietly(u"Unable to send message to server");
        return false;
    }
    const PayloadReader reply = request.Reply();
    const auto result = reply.U32(0);
    const auto n = reply.U32(4);
    const auto first = reply.Text(8);
    // The second text starts four bytes after the end of the first. With n = 10 the first takes
    // bytes 8 to 17 and the second is read from 22. Bounding n first keeps a huge value from
    // wrapping 12 + n round to a small offset.
    const auto second = n && *n < kConnectReplyBytes ? reply.Text(12 + *n) : std::nullopt;
    if (!result || *result != kTrue) {
        // The service's own result code is kept as the last error; a reply too short to hold one
        // counts as a communication error.
        lastError_.store(result ? *result : kErrorCommunication, std::memory_order_release);
        Log(u"Server rejected connection request");
        return false;
    }
    // OpenPorts derives the MIDI port's name by appending "Midi" to the send name, so that longer
    // name has to pass the check here as well.
    if (!first || !second || !IPC::IsValidPortName(*first) || !IPC::IsValidPortName(*second) ||
        (clientType == kClientMidi && !IPC::IsValidPortName(std::string(*first) + "Midi"))) {
        lastError_.store(kErrorCommunication, std::memory_order_release);
        Log(u"Server sent invalid port names");
        return false;
    }
    names.send = *first;
    names.receive = *second;
    return !names.send.empty();
}

// The send and receive ports must both open. A MIDI port that fails to open does not fail the
// connection.
std::unique_ptr<Controller::Ports> Controller::OpenPorts(const PortNames& names, std::uint32_t clientType) {
    auto ports = std::make_unique<Ports>();
    // A drop this early finds ports_ empty and connected_ false, so the handler does nothing.
    // ConfirmConnection catches that case by asking send->dropped().
    auto dropped = [this] { OnConnectionDropped(); };
    ports->send = std::make_shared<IPCSendPort>(names.send);
    const bool opened = ports->send->Open(dropped);
    if (clientType == kClientMidi) {
        ports->midi = std::make_shared<IPCSendPort>(names.send + "Midi");
        (void)ports->midi->Open(dropped);
    }
    ports->receive = std::make_unique<IPCReceivePort>(names.receive);
    // A service that ends, or is killed, closes its end: the connection is dropped at once.
    ports->receive->SetPeerGoneHandler(dropped);
    // If the send port failed, the receive port is not created, and the log names the one that
    // failed.
    if (!opened || !ports->receive->Create()) {
        lastError_.store(kErrorCommunication, std::memory_order_release);
        Log(u"Unable to create port %1%", opened ? names.receive : names.send);
        ReleasePorts(std::move(ports));
        return nullptr;
    }
    return ports;
}

// The receive thread starts and the ports are published before the confirmation goes out, because
// a ping may arrive during it and its answer needs PortFor to find a port.
void Controller::ConfirmConnection(std::unique_ptr<Ports> ports, const std::string& receiveName) {
    ports->receive->Start([this](Message& message) { return HandleMessage(message); });
    // Own reference: once ports_ is published, a drop on another thread may take and release the
    // set while this function is still sending.
    auto send = ports->send;
    {
        GP::MutexLock hold(connectionLock_);
        ports_ = std::move(ports);
    }
    Message confirm(Request::kConfirm, 16, 4);
    const std::size_t bytes = std::min(receiveName.size(), kMaxConfirmNameBytes - 1);
    // The length counts the closing zero: the name "abc" is sent as 4, then three letters and the
    // zero byte.
    confirm.U32(0).U32(0).U32(static_cast<std::uint32_t>(bytes + 1));
    confirm.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(receiveName.data()), bytes));
    const std::uint8_t end = 0;
    confirm.Bytes(std::span(&end, 1));
    const bool sent = send->Send(confirm);
    const auto answer = confirm.ReplyU32(16);
    bool confirmed = sent && answer && *answer == kTrue && !send->dropped();
    if (confirmed) {
        // The connection may have been dropped while the confirmation was on its way.
        GP::MutexLock hold(connectionLock_);
        // OnConnectionDropped empties ports_ and clears connected_ under this same lock. A drop
        // therefore either came first and is seen here, or comes later and clears the flag again;
        // connected_ is never set over ports already taken.
        confirmed = ports_ != nullptr;
        if (confirmed) connected_.store(true, std::memory_order_release);
    }
    if (!confirmed) {
        // A refused, short or missing confirmation leaves nothing connected behind.
        lastError_.store(kErrorCommunication, std::memory_order_release);
        Log(u"Unable to establish connection with device");
        // Let go of first, so that ReleasePorts does not leave the port alive through this
        // reference.
        send.reset();
        ReleasePorts(TakePorts());
    }
}

void Controller::Disconnect() {
    // Held to the end, so a Connect on another thread waits until the old receive thread has been
    // joined.
    GP::MutexLock serial(connectLock_);
    std::unique_ptr<Ports> ports;
    std::shared_ptr<IPCSendPort> send;
    ControllerCallback* callback = callback_.load(std::memory_order_acquire);
    {
        GP::MutexLock hold(connectionLock_);
        hardwareActive_.store(-1, std::memory_order_release);
        deviceConnected_.store(false, std::memory_order_release);
        if (ports_) send = ports_->send;
        ports = std::move(ports_);
        const bool wasConnected = connected_.exchange(false, std::memory_order_acq_rel);
        // Without a confirmed connection there is no one to say goodbye to, but the ports are
        // still released below.
        if (!wasConnected) send.reset();
    }
    // Called even if nothing was connected, on the caller's thread and with connectLock_ held. The
    // callback must therefore not call Connect or Disconnect from here.
    if (callback) callback->OnHardwareActive(false);
    if (send) {
        // Sent after connectionLock_ is let go: a failing send can run OnConnectionDropped, which
        // takes that lock. It then finds the ports already taken and returns.
        Message goodbye(Request::kDisconnect, 16, 4);
        (void)send->Send(goodbye);
    }
    send.reset();
    ReleasePorts(std::move(ports));
    JoinRetired();
}

// The move leaves ports_ null, so when several threads try to release, one gets the set and the
// others get null, which ReleasePorts accepts.
std::unique_ptr<Controller::Ports> Controller::TakePorts() {
    GP::MutexLock hold(connectionLock_);
    return std::move(ports_);
}

// Does not take connectLock_: Disconnect holds it while waiting for the receive thread, and this
// may be running on that very thread, so the two would wait for each other.
void Controller::OnConnectionDropped() {
    std::unique_ptr<Ports> ports;
    bool wasConnected = false;
    {
        GP::MutexLock hold(connectionLock_);
        ports = std::move(ports_);
        wasConnected = connected_.exchange(false, std::memory_order_acq_rel);
        deviceConnected_.store(false, std::memory_order_release);
    }
    // Both the send and the receive side may find out; the first one releases.
    if (!ports && !wasConnected) return;
    Log(u"Connection dropped");
    ReleasePorts(std::move(ports));
}

// Call without connectionLock_ held. It is taken here to park a port, and the receive thread may
// need it in PortFor before it can end and be joined.
void Controller::ReleasePorts(std::unique_ptr<Ports> ports) {
    if (!ports) return;
    if (ports->send) ports->send->Close();
    if (ports->midi) ports->midi->Close();
    ports->send.reset();
    ports->midi.reset();
    if (ports->receive) {
        if (ports->receive->IsReceiveThread()) {
            // A drop found by a send of the receive thread: it cannot wait for itself. It is asked to end, and the
            // next Connect, Disconnect or the destructor joins it.
            ports->receive->Stop();
            GP::MutexLock hold(connectionLock_);
            retired_ = std::move(ports->receive);
        } else {
            ports->receive->Stop();
            ports->receive->Close();
            ports->receive.reset();
        }
    }
}

// The port is moved out under the lock but waited for outside it, so the ending thread can still
// take the lock. On the receive thread itself the port stays parked for a later call.
void Controller::JoinRetired() {
    std::unique_ptr<IPCReceivePort> retired;
    {
        GP::MutexLock hold(connectionLock_);
        if (retired_ && !retired_->IsReceiveThread()) retired = std::move(retired_);
    }
    if (retired) {
        retired->Stop();
        retired->Close();
    }
}

// Returns a counted reference, so the send itself runs without the lock and the port outlives a
// release in the meantime.
std::shared_ptr<IPCSendPort> Controller::PortFor(std::uint32_t id) {
    GP::MutexLock hold(connectionLock_);
    // Also while the confirmation is under way: the service may already ping.
    if (!ports_) return nullptr;
    // The top byte of the id is masked off before comparing. Without a MIDI port such messages
    // fall through to the ordinary one.
    if ((id & 0xFFFFFF) == Event::kMidiInput && ports_->midi) return ports_->midi;
    return ports_->send;
}

bool Controller::SendMessage(Message& message) {
    const auto port = PortFor(message.id());
    return port && port->Send(message);
}

bool Controller::Request(Message& message, std::uint32_t needBytes) {
    // Passes 0 instead of the message's id, so the request goes to the ordinary send port whatever
    // its id is.
    const auto port = PortFor(0);
    if (!port || !port->Send(message)) return false;
    // Callers that pass 4 rely on this check when they dereference the reply's first word without
    // testing it.
    return message.replyBytes >= needBytes;
}

void Controller::SendClientSetting(std::uint32_t code) {
    Message message(Request::kClientSetting);
    message.U32(code);
    (void)Request(message);
}

void Controller::BeginPedalCalibration(std::uint32_t pedal) {
    Message message(Request::kBeginCalibration);
    message.U32(pedal);
    (void)Request(message);
}

void Controller::EndPedalCalibration(std::uint32_t pedal) {
    Message message(Request::kEndCalibration);
    message.U32(pedal);
    (void)Request(message);
}

void Controller::SetPedalFlagPst(std::uint32_t pedal, bool value) {
    Message message(Request::kPedalFlagPst);
    message.U32(pedal).U32(value ? kTrue : 0);
    (void)SendMessage(message);
}

void Controller::SetPedalFlagPsS(std::uint32_t pedal, bool value) {
    Message message(Request::kPedalFlagPsS);
    message.U32(pedal).U32(value ? kTrue : 0);
    (void)SendMessage(message);
}

float Controller::GetDeviceFloat(std::uint32_t index) {
    Message message(Request::kGetDeviceFloat, 20, 4);
    message.U32(index);
    // A failed request reads as the middle value 0.5, which a caller cannot tell from a real 0.5.
    if (!Request(message, 4)) return 0.5f;
    return *message.Reply().Float(0);
}

void Controller::SetDeviceFloat(std::uint32_t index, float value) {
    Message message(Request::kSetDeviceFloat);
    message.U32(index).Float(value);
    (void)Request(message);
}

std::int32_t Controller::GetDeviceInt(std::uint32_t index) {
    Message message(Request::kGetDeviceInt, 20, 4);
    message.U32(index);
    if (!Request(message, 4)) return 0;
    // ReplyU32 takes the reply offset given to the constructor, here 20, whereas Reply() counts
    // from the start of the reply.
    return static_cast<std::int32_t>(*message.ReplyU32(20));
}

void Controller::SetDeviceInt(std::uint32_t index, std::int32_t value) {
    Message message(Request::kSetDeviceInt);
    message.U32(index).U32(static_cast<std::uint32_t>(value));
    (void)Request(message);
}

bool Controller::GetDeviceFlag(std::uint32_t index) {
    Message message(Request::kGetDeviceFlag, 20, 4);
    message.U32(index);
    // Failure reads as false, and so does a word other than kTrue.
    return Request(message, 4) && *message.ReplyU32(20) == kTrue;
}

void Controller::SetDeviceFlag(std::uint32_t index, bool value) {
    Message message(Request::kSetDeviceFlag);
    message.U32(index).U32(value ? kTrue : 0);
    (void)Request(message);
}

void Controller::SendMidiEvent(Nanoseconds time, std::uint32_t port, const MidiEventPtr& event) {
    // System exclusive events are dropped here without notice; they have to go through
    // SendMidiEvents.
    if (!event || event->kind != MidiEvent::Kind::Short) return;
    SendMidiEvents(time, port, MidiEventList{event});
}

void Controller::SendMidiEvents(Nanoseconds time, std::uint32_t port, const MidiEventList& events) {
    if (!connected()) return;
    // The word total precedes the events in the message, so it is summed in a first pass.
    // WordCount must agree with what the second loop writes, and both loops skip null entries.
    // With nothing to send, no message goes out.
    std::uint32_t words = 0;
    for (const auto& event : events) {
        if (event) words += event->WordCount();
    }
    if (words == 0) return;
    Message message(Request::kMidiSend);
    message.U32(time.high()).U32(time.low()).U32(port).U32(0).U32(words);
    for (const auto& event : events) {
        if (!event) continue;
        message.U32(event->word);
        if (event->kind == MidiEvent::Kind::SystemExclusive) {
            message.U32(static_cast<std::uint32_t>(event->bytes.size()));
            std::uint8_t padded[4];
            // Data is filled up with zeros to whole words. Six bytes go out as the event word, the
            // length 6, four bytes, then two bytes and two zeros: four words in all. The length
            // word keeps the true size, so the receiver can tell padding from data.
            for (std::size_t b = 0; b < event->bytes.size(); b += 4) {
                for (std::size_t k = 0; k < 4; ++k) {
                    padded[k] = b + k < event->bytes.size() ? event->bytes[b + k] : 0;
                }
                message.Bytes(padded);
            }
        }
    }
    (void)SendMessage(message);
}

void Controller::SendMuValue(std::uint32_t value) {
    Message message(Request::kMuValue);
    message.U32(value);
    (void)Request(message);
}

// Asks over the open connection, unlike ServiceVersionAccepted, which runs before there is one. On
// failure version is left untouched.
bool Controller::GetServiceVersion(std::uint32_t& version) {
    Message message(Request::kServiceVersion, 16, 4);
    if (!Request(message, 4)) return false;
    version = *message.ReplyU32(16);
    return true;
}

bool Controller::QueryCgR(std::uint32_t& value) {
    Message message(Request::kQueryCgR, 16, 4);
    if (!Request(message, 4)) return false;
    value = *message.ReplyU32(16);
    return true;
}

bool Controller::QueryCgF(std::uint32_t& value) {
    Message message(Request::kQueryCgF, 16, 4);
    if (!Request(message, 4)) return false;
    value = *message.ReplyU32(16);
    return true;
}

namespace {
// Always true, so it can close the && chain of its callers: a reply without readable text succeeds
// with an empty string, while a failed request leaves text as it was.
bool QueryText(Message& message, std::string& text) {
    const auto found = message.Reply().Text(4);
    text = found ? std::string(*found) : std::string();
    return true;
}
} // namespace

bool Controller::QueryDgD(std::string& text) {
    Message message(Request::kQueryDgD, 24, 4 + kQueryTextBytes);
    return Request(message, 4) && QueryText(message, text);
}

bool Controller::QueryCgS(std::string& text) {
    Message message(Request::kQueryCgS, 24, 4 + kQueryTextBytes);
    return Request(message, 4) && QueryText(message, text);
}

// ---------------------------------------------------------------------------------------------------------------

bool Controller::HandleMessage(Message& message) {
    // Loaded once, so the whole message goes to one callback even if Connect stores another.
    // Without a callback even pings and internal requests are left unhandled.
    ControllerCallback* callback = callback_.load(std::memory_order_acquire);
    if (message.size < 4 || callback == nullptr) return false;
    const std::uint32_t trace = traceCode();
    const bool timing = trace == kTraceAll || trace == kTraceIpc;
    // The clock is read before the message is handled, and skipped when no trace wants it.
    const Nanoseconds received = timing ? Nanoseconds::Now() : Nanoseconds{};
    const PayloadReader reader = message.Received();
    const std::uint32_t event = message.id() & 0xFFFFFF;

    auto refuse = [this] {
        malformed_.fetch_add(1, std::memory_order_relaxed);
        Log(u"Refused a malformed message from the service");
        return false;
    };
    // The count is checked against the message's real size before the callback sees it, so a
    // handler can walk n entries without running past the end. Statistics come last, so the time
    // spent in the callback is included.
    auto entries = [&](auto&& handle) {
        const auto count = CheckedEntryCount(message.bytes(), event);
        if (!count) return refuse();
        handle(*count);
        if (timing) LogStatistics(reader, received);
        return true;
    };

    switch (event) {
    case Event::kSwitches:
        return entries([&](std::uint32_t n) { callback->OnSwitchMessage(reader, n); });
    case Event::kContinuous:
        return entries([&](std::uint32_t n) { callback->OnContinuousMessage(reader, n); });
    case Event::kFloats:
        return entries([&](std::uint32_t n) { callback->OnFloatMessage(reader, n); });
    case Event::kInts:
        return entries([&](std::uint32_t n) { callback->OnIntMessage(reader, n); });
    case Event::kTriples:
        return entries([&](std::uint32_t n) { callback->OnTripleMessage(reader, n); });
    case Event::kDeviceConnected: {
        const auto flag = reader.U32(4);
        if (!flag) return refuse();
        // Stored before the callback runs, so a callback that asks deviceConnected(), or flushes
        // the lamps, already sees the new state.
        deviceConnected_.store(*flag == kTrue, std::memory_order_release);
        callback->OnDeviceConnected(*flag == kTrue);
        return true;
    }
    case Event::kHardwareActive: {
        const auto flag = reader.U32(4);
        if (!flag) return refuse();
        hardwareActive_.store(*flag == kTrue ? 1 : 0, std::memory_order_release);
        callback->OnHardwareActive(*flag == kTrue);
        return true;
    }
    case Event::kMidiInput:
        if (reader.size() < kMidiFirstWordOffset) return refuse();
        callback->OnMidiMessage(reader);
        return true;
    case Event::kPing: {
        const auto high = reader.U32(4);
        const auto low = reader.U32(8);
        if (!high || !low) return refuse();
        // The ping's two time words go back unchanged, which lets the sender subtract them from
        // its own clock without keeping a record.
        Message answer(Request::kPingAnswer);
        answer.U32(*high).U32(*low);
        (void)SendMessage(answer);
        return true;
    }
    case Event::kPingAnswer: {
        const auto high = reader.U32(4);
        const auto low = reader.U32(8);
        if (!high || !low) return refuse();
        // The words are taken as the time the ping was sent, so the difference from now is the
        // whole round trip.
        const Nanoseconds took = Nanoseconds::Now().Since(Nanoseconds::FromWords(*high, *low));
        Log(u"Ping took %1%", took.Format());
        return true;
    }
    default:
        break;
    }
    // Internal events are recognised by a mask rather than one id, so they are tested after the
    // switch.
    if ((event & Event::kInternalMask) == Event::kInternal) return HandleInternal(message, event);
    return false;
}

bool Controller::HandleInternal(Message& message, std::uint32_t event) {
    const PayloadReader reader = message.Received();
    auto answer = [&](std::uint32_t value) {
        message.replyOffset = 20;
        message.replySize = 4;
        // The reply is written into the received message's own storage. Reply offsets count from
        // the message head, which storage() does not hold, hence the subtraction.
        StoreU32(message.storage().data() + (20 - Message::kHeadBytes), value);
        return true;
    };
    // Read before the event is known but demanded only of the set events, so a get request without
    // this word is still answered.
    const auto value = reader.U32(8);
    switch (event) {
    case Event::kGetServiceValue:
        return answer(serviceValue_.load(std::memory_order_relaxed));
    case Event::kGetTraceCode:
        return answer(traceCode());
    case Event::kGetThreshold:
        return answer(static_cast<std::uint32_t>(statisticsThresholdMs_.load(std::memory_order_relaxed)));
    case Event::kSetServiceValue:
    case Event::kSetTraceCode:
    case Event::kSetThreshold:
        break;
    default:
        return false;
    }
    if (!value) {
        malformed_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (event == Event::kSetServiceValue) serviceValue_.store(*value, std::memory_order_relaxed);
    if (event == Event::kSetTraceCode) traceCode_.store(*value, std::memory_order_relaxed);
    if (event == Event::kSetThreshold) statisticsThresholdMs_.store(*value, std::memory_order_relaxed);
    return true;
}

void Controller::LogStatistics(const PayloadReader& message, Nanoseconds received) {
    const auto high = message.U32(4);
    const auto low = message.U32(8);
    if (!high || !low) return;
    const Nanoseconds stamp = Nanoseconds::FromWords(*high, *low);
    const Nanoseconds now = Nanoseconds::Now();
    const Nanoseconds total = now.Since(stamp);
    // The count is in nanoseconds, so 1e-6 turns it into milliseconds. With a threshold of 5, a
    // message stamped at 0, received at 4 ms and finished at 6.2 ms is logged as 4 in transit, 2.2
    // in processing and 6.2 in total; one finished at 4.9 ms is not.
    if (static_cast<double>(total.count) * 1e-6 < statisticsThresholdMs_.load(std::memory_order_relaxed)) return;
    Log(u"Trans.: %1%, Proc.: %2%, Total: %3%", received.Since(stamp).Format(), now.Since(received).Format(),
        total.Format());
}

// ---------------------------------------------------------------------------------------------------------------

std::uint32_t EncodeSevenSegment(long long number, int digits) noexcept {
    static constexpr std::uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // Four digits fill the 32-bit result, and a count of zero or less is treated as one.
    digits = std::clamp(digits, 1, 4);
    long long largest = 9;
    for (int i = 1; i < digits; ++i)
        largest = largest * 10 + 9;
    // Three digits give 9, 99, 999 as the limit, so 1234 becomes 999. The lower bound also keeps
    // number % 10 from giving a negative table index.
    number = std::clamp(number, 0LL, largest);
    std::uint32_t result = 0;
    for (int i = 0; i < digits; ++i) {
        // Digits come off from the right. For 42 on two digits the 2 puts 0x5B in the low byte and
        // the 4 puts 0x66 above it, giving 0x665B; 7 on three digits gives 0x3F3F07.
        result |= static_cast<std::uint32_t>(kSegments[number % 10]) << (8 * i);
        number /= 10;
    }
    return result;
}

namespace Tolvar {

Controller::Controller(std::uint32_t deviceCode, bool twoDigits)
    : MHL2::Controller(kIndicatorCount)
    , deviceCode_(deviceCode)
    , twoDigits_(twoDigits) {}

// Sends the levels of all indicators, not just the changed ones. While link or device is missing
// nothing is sent and nothing is queued, so a flush is needed again once the device appears.
void Controller::FlushIndicators() {
    if (!connected() || !deviceConnected()) return;
    std::uint8_t levels[kIndicatorCount] = {};
    CopyIndicatorLevels(levels);
    Message message(Request::kIndicators);
    message.U32(kIndicatorCount).Bytes(levels);
    (void)SendMessage(message);
}

void Controller::SetDisplaySegments(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    if (!connected() || !deviceConnected()) return;
    Message message(Request::kDisplaySegments);
    // a lands in the highest byte and d in the lowest: 1, 2, 3, 4 become 0x01020304. Since
    // SetDisplayNumber puts its rightmost digit in the lowest byte, d is the rightmost place.
    message.U32(0).U32(static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
                       static_cast<std::uint32_t>(c) << 8 | d);
    (void)SendMessage(message);
}

// Needs a connection but, unlike the display calls, does not wait for the device to be reported as
// connected.
void Controller::SetDeviceMode(std::uint32_t mode) {
    Message message(Request::kDeviceMode);
    message.U32(deviceCode_).U32(mode);
    (void)SendMessage(message);
}

void Controller::SetDisplayNumber(long long number) {
    if (!connected() || !deviceConnected()) return;
    Message message(Request::kDisplaySegments);
    // The digit count follows the model, so 150 shows in full on three digits but as 99 on two.
    message.U32(0).U32(EncodeSevenSegment(number, displayDigits()));
    (void)SendMessage(message);
}

} // namespace Tolvar

} // namespace MV::MHL2
