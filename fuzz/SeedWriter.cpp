// Writes the fuzzers' generated seeds with the program's own writers: states, sounds and presets of racks that hold
// every type of the catalogue, a component preset of every type, loop files in both byte orders, Ogg Vorbis files
// through the Vorbis encoder library, and a sound library's store with every kind of value, tag and set.
//     tolvar_fuzz_seeds FOLDER    (makes FOLDER/<target>/)
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "fuzz/FuzzEnvironment.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/storage/MemoryStorage.h"
#include "gp/text/Convert.h"
#include "gp/text/Numbers.h"
#include "gp/xml/XmlDocument.h"
#include "host/catalogue/SoundState.h"
#include "media/loops/LoopMachine.h"
#include "presets/banks/BankRecord.h"
#include "presets/store/AttributeStore.h"
#include "presets/store/TagHierarchy.h"
#include "rack/database/Database.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace MV;
namespace fs = std::filesystem;

// Set by main before the first writer runs; Put and WriteStore build their paths under it.
fs::path gRoot;

// The target name is also the folder name, made on first use. Truncating means that a second run
// with the same seed names replaces the files instead of appending to them.
void Put(const std::string& target, const std::string& name, std::span<const std::byte> bytes) {
    const fs::path folder = gRoot / target;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A view into the stream's own buffer, not a copy: use it while the stream is alive and before it
// is written to again. The length is the current position, so call it straight after the last
// write, with no seek back in between.
std::span<const std::byte> Written(GP::MemoryStream& stream) {
    return {reinterpret_cast<const std::byte*>(stream.GetMemoryStorage().GetBuffer()),
            static_cast<std::size_t>(stream.GetMemoryStorage().Tell())};
}

// Racks of the catalogue's types, a handful each, as the state document and as the sound document.
void WriteRacks() {
    // This database serves only to list the type ids and is torn down before the racks are built;
    // each instrument below gets a catalogue of its own.
    std::vector<int> types;
    {
        TAV::DB::Database database;
        database.Setup(HOST::MakeCatalogue());
        for (const auto* descriptor : database.GetComponentsDatabase()->GetDescriptorList())
            types.push_back(descriptor->typeId);
        database.Teardown();
    }
    constexpr std::size_t kPerRack = 6;
    // With 14 types the racks would start at 0, 6 and 12 and be named rack0, rack1 and rack2, the
    // last holding two components; the std::min below keeps that last group inside the list.
    for (std::size_t first = 0; first < types.size(); first += kPerRack) {
        for (const bool asSound : {false, true}) {
            TAV::AUDIO::TolvarAudioClassTV instrument;
            auto model = std::make_unique<TAV::AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
            // The reference is taken before the pointer is moved into the instrument. Moving a
            // unique_ptr leaves the object at its address, so components can still be inserted
            // through it.
            TAV::AUDIO::DatabaseRackModel& rack = *model;
            instrument.SetRackModel(std::move(model));
            // Without this call the instrument keeps its default state format, which gives the
            // state document. The two passes thus write the same components in two formats, for
            // two targets.
            if (asSound) instrument.SetStateFormat(std::make_unique<HOST::SoundDocumentState>());
            if (!instrument.Initialize(nullptr, {1, 2})) continue;
            instrument.SetSampleRate(48000.0);
            for (std::size_t i = first; i < std::min(types.size(), first + kPerRack); ++i)
                (void)rack.InsertComponent(types[i]);
            std::vector<std::byte> bytes;
            if (!instrument.WriteState(bytes)) continue;
            Put(asSound ? "fuzz_sound_file" : "fuzz_state_document", "rack" + std::to_string(first / kPerRack), bytes);
            if (!asSound) {
                // The same rack saved as a preset, after the byte that picks the content stream.
                PM::MGR::Preset preset;
                preset.SetName(u"Seed");
                GP::MemoryStream stream;
                // The conditions run left to right: the buffer is opened, the zero byte goes in,
                // then the state follows it. The preset fuzzer tests the first byte modulo 2, so 0
                // leads to ReadContent. A failure at one step leaves this seed out.
                if (stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 65536, 65536) &&
                    stream.WriteUInt8(0) == 1 && instrument.WriteState(stream, preset))
                    Put("fuzz_preset", "rack" + std::to_string(first / kPerRack), Written(stream));
            }
            // Runs until nothing is pending, before the instrument is destroyed at the end of this
            // pass.
            while (instrument.HasPendingWork())
                instrument.RunPendingWork();
        }
    }
}

// A preset file of every type in the store's XML layout, after the byte that picks the type.
void WriteComponentPresets() {
    TAV::DB::Database database;
    database.Setup(HOST::MakeCatalogue());
    const auto& list = database.GetComponentsDatabase()->GetDescriptorList();
    // The index is stored in a single byte below, so 255 is the last one that fits. It is a
    // position in the descriptor list, while the file name uses the type id; a changed list order
    // therefore changes the first byte of the seeds.
    for (std::size_t index = 0; index < list.size() && index < 256; ++index) {
        auto component = database.GetComponentsDatabase()->CreateComponent(list[index]->typeId);
        if (!component) continue;
        FUZZ::ConfigureNewComponent(*component, database);
        GP::XmlDocument document;
        GP::XmlNode root;
        if (!document.Create("component-preset") || !document.GetRootElement(root)) continue;
        (void)root.SetAttributeA("component-id", GP::IntToWString(list[index]->typeId));
        (void)root.SetAttributeA("preset-name", u"Seed");
        component->SavePresetXml(root);
        // The XML goes to a stream of its own first, because its length has to stand in front of
        // it in the seed.
        GP::MemoryStream xml;
        if (!xml.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096) || !document.Write(xml, true))
            continue;
        GP::MemoryStream file;
        if (!file.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096)) continue;
        const auto body = Written(xml);
        // One byte of index, then three 32-bit values, the last being the XML length: 13 bytes
        // before the text, so 300 bytes of XML make a seed of 313. The body still points into the
        // xml stream, which must live until the write is done.
        file.WriteUInt8(static_cast<std::uint8_t>(index));
        file.WriteInt32(4); // the XML layout
        file.WriteUInt32(1);
        file.WriteUInt32(static_cast<std::uint32_t>(body.size()));
        file.Write(body.data(), body.size());
        Put("fuzz_component_preset", "type" + std::to_string(list[index]->typeId), Written(file));
    }
    database.Teardown();
}

// Two loops, the first with an overdub, saved in either byte order.
void WriteLoops() {
    constexpr float kRate = 8000.0f;
    constexpr int kBlock = 64;
    MEDIA::LoopMachine machine(64);
    machine.SetRates(kRate, kRate, kBlock);
    if (!machine.Start(false)) return;
    DSP::AudioBlock in(2, kBlock), out(2, kBlock);
    std::int64_t clock = 0;
    // Feeds whole blocks, so a frame count is rounded up to a multiple of 64; 256 frames are 4
    // blocks. The worker pass is run here after each block, before the next one is processed.
    auto run = [&](bool play, bool record, int frames) {
        for (int done = 0; done < frames; done += kBlock) {
            // A sawtooth with a period of 97 frames, from -0.5 to just under 0.49, the second
            // channel 7 frames ahead. With clock 64, k 40 and c 1 the sum is 111, the remainder 14
            // and the sample about -0.36. The clock runs on across calls, so the wave does not
            // restart with each phase.
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < kBlock; ++k)
                    in.Channel(c)[k] = static_cast<float>((clock + k + c * 7) % 97) / 97.0f - 0.5f;
            out.SetLength(kBlock);
            machine.Process(in, out, play, record);
            clock += kBlock;
            machine.RunWorkerPass();
        }
    };
    // Idle, record, then play for twice the recorded frames; an overdub records while playing and
    // is followed by plain playing. One overdub makes 1792 frames or 28 blocks, none makes 1024
    // frames or 16 blocks.
    auto loop = [&](int overdubs) {
        run(false, false, 256);
        run(false, true, 256);
        run(true, false, 512);
        for (int i = 0; i < overdubs; ++i) {
            run(true, true, 256);
            run(true, false, 512);
        }
    };
    loop(1);
    machine.SelectLoop(true);
    loop(0);
    machine.SelectLoop(false);
    // The same machine is saved twice without processing in between, so both files come from the
    // same loops.
    for (const GP::ByteOrder order : {GP::ByteOrder::LittleEndian, GP::ByteOrder::BigEndian}) {
        GP::MemoryStream file;
        if (!file.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 65536)) continue;
        if (!machine.Save(file, order)) continue;
        Put("fuzz_loop_file", order == GP::ByteOrder::LittleEndian ? "loops_le" : "loops_be", Written(file));
    }
    machine.Stop();
}

// A tenth of a second of a sine, mono and stereo, through the Vorbis encoder.
void WriteOggVorbis(int channels, long rate, const std::string& name) {
    vorbis_info info;
    vorbis_info_init(&info);
    // Variable bit rate at quality 0. The info structure is cleared on failure too, as it was
    // already initialised.
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.0f) != 0) {
        vorbis_info_clear(&info);
        return;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Seed");
    vorbis_comment_add_tag(&comment, "ARTIST", "Tolvar");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The fixed serial number keeps the stream's identity the same from run to run.
    ogg_stream_init(&stream, 1);
    std::vector<std::byte> file;
    // Copies the page at once, since its header and body point into memory of the stream state
    // that later calls reuse.
    auto put = [&](const ogg_page& page) {
        const auto* head = reinterpret_cast<const std::byte*>(page.header);
        const auto* body = reinterpret_cast<const std::byte*>(page.body);
        file.insert(file.end(), head, head + page.header_len);
        file.insert(file.end(), body, body + page.body_len);
    };
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    // Flushing forces the three header packets out even when they do not fill a page, because
    // Vorbis audio has to begin on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        put(page);
    const long frames = rate / 10;
    for (long done = 0; done <= frames; done += 256) {
        const long n = std::min<long>(256, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            // Channel c gets c + 1 times the base frequency, at a peak of 0.4. A step of 0.05
            // radians is about 175 Hz at 22050 and 351 Hz at 44100, where the second channel has
            // 702 Hz. Counting from done keeps the phase continuous across blocks.
            for (int c = 0; c < channels; ++c)
                for (long i = 0; i < n; ++i)
                    buffer[c][i] = 0.4f * std::sin(0.05f * static_cast<float>(done + i) * static_cast<float>(c + 1));
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n)); // 0 ends the stream
        // One write may complete no block or several, hence the loop. The packet argument of
        // vorbis_analysis is null because the packets are collected from the bitrate manager
        // instead.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    put(page);
            }
        }
        if (n <= 0) break;
    }
    // The page-out call in the loop hands over pages once they are full enough; this takes the
    // packets still waiting in a partly filled page.
    while (ogg_stream_flush(&stream, &page) != 0)
        put(page);
    Put("fuzz_ogg_vorbis_file", name, file);
    // Torn down in reverse: the block refers to the encoder state, and that refers to the info,
    // which therefore goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
}

// A small store as the program writes it: values of every type, tags of the tag tree, a set and a deleted sound.
void WriteStore() {
    using namespace MV::DB;
    // The store works on a real file, so it is built in a scratch folder beside the targets, read
    // back, and the folder is removed at the end.
    const fs::path folder = gRoot / "store-scratch";
    fs::create_directories(folder);
    const std::string path = (folder / "tv4db").string();
    AttributeStore& store = AttributeStore::Instance();
    store.Open(u"Tolvar 4", GP::Utf8ToWString(path), false);
    EnsureTagLevelSets();
    const char16_t* const names[] = {u"Rock Lead", u"Clean Jazz", u"Blues Drive", u"Ambient"};
    for (int i = 0; i < 4; ++i) {
        // The four sounds differ in each value: ratings run from 0 to 3 and the dates are
        // consecutive Julian days from 2460000 to 2460003. Text, integer, date and text list are
        // all covered.
        const Item item(ValueRef(AttributeRef(u"URL"), std::u16string(u"TV4://RackPreset/") + names[i], false));
        item.SetValue(AttributeRef(u"Name"), AttributeValue(names[i]));
        item.SetValue(AttributeRef(u"Rating"), AttributeValue(std::int32_t{i}));
        item.SetValue(AttributeRef(u"Date Modified"), AttributeValue(DateTime::FromJulianDay(2460000 + i, 0)));
        item.SetValue(AttributeRef(u"Sound:Styles"), AttributeValue(TextList({u"Rock", names[i]})));
        item.AddTag(u"RP://Amps");
        item.AddTag(JoinWithTab(u"RP://Amps", names[i]));
    }
    (void)AddRootLevelTag(u"Amps", 0, false);
    (void)AddFirstLevelTag(u"Amps", u"Clean", 0, false);
    SetRef(u"Genres").SetMembers({u"Rock", u"Jazz"});
    store.DeleteItem(Item(2));
    (void)store.Commit();
    // Closed before the file is opened for reading, so the copy is taken from a store that is no
    // longer in use.
    store.Close();
    std::ifstream in(path, std::ios::binary);
    std::vector<char> file{'\0'}; // the first byte picks the database reader
    file.insert(file.end(), std::istreambuf_iterator<char>(in), {});
    Put("fuzz_attribute_store", "store.db", std::as_bytes(std::span(file)));
    fs::remove_all(folder);
}

// Bank files as this program writes them: an empty bank, and one of presets and empty slots with properties.
void WriteBanks() {
    // The number counts presets, not slots: each preset is followed by a null slot, so 3 gives six
    // slots in bank3.bnk. With 0 there are no slots, but the property below is still written.
    for (int presets : {0, 3}) {
        PM::PRS::PresetCollection record;
        for (int i = 0; i < presets; ++i) {
            record.slots.push_back(std::make_unique<PM::MGR::Preset>());
            record.slots.back()->SetName(u"Sound");
            record.slots.back()->SetState("state bytes");
            record.slots.emplace_back();
        }
        // The accented letter takes the property text beyond ASCII.
        record.properties[1] = u"Caf\u00e9";
        GP::MemoryStream stream;
        if (!stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096) ||
            !record.WriteBank(stream))
            continue;
        Put("fuzz_bank_file", "bank" + std::to_string(presets) + ".bnk", Written(stream));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tolvar_fuzz_seeds FOLDER\n");
        return 2;
    }
    gRoot = argv[1];
    // Comes before the writers, which use the program's libraries; the matching stop follows the
    // last of them.
    FUZZ::StartProgramLibraries();
    (void)GP::InitStandardFileTypes();
    WriteRacks();
    WriteComponentPresets();
    WriteBanks();
    WriteLoops();
    WriteOggVorbis(1, 22050, "mono.ogg");
    WriteOggVorbis(2, 44100, "stereo.ogg");
    WriteStore();
    HOST::StopLibraries();
    return 0;
}
