#pragma once
// The control panel's frame, without its window: it holds the settings form, the connection status and the
// notificator, and follows the interface's arrival and removal, the driver's notifications, hiding into the tray and
// opening from it. Its window (PanelWindow) shows what it says and hands it the user's commands; everything here runs
// on the UI thread.
//
//   shown, connected      window visible, device open, notificator running with the frame as target
//   shown, disconnected   window visible, device closed, notificator stopped
//   in the tray           window hidden, device closed, notificator stopped without target

#include "utilities/panel/Notificator.h"
#include "utilities/panel/SettingsForm.h"

#include <functional>

namespace MV::PANEL {

// What the frame asks of its window.
class FrameView : public FormHost {
public:
    // The window's visibility; Show(true) also brings it to the foreground.
    virtual void Show(bool visible) = 0;
    [[nodiscard]] virtual bool IsShown() const = 0;
    // The form's boxes or the status pane changed: show them again.
    virtual void Changed() = 0;
    // Any thread: makes the UI thread call OnDriverNotification soon. Called by the notificator's worker.
    virtual void PostDriverNotification() = 0;
};

class CMainFrame {
public:
    static constexpr std::u16string_view kCaption = u"Morvane Tolvar Roamer I/O Control Panel";
    static constexpr std::u16string_view kConnected = u"connected";
    static constexpr std::u16string_view kDisconnected = u"disconnected";

    CMainFrame(CMvStaticDrvIntf& device, std::string_view interfaceText, FrameView& view);
    ~CMainFrame();

    // The window is made: open the device (a failure leaves the panel disconnected), fill and refresh the form.
    void OnCreate();
    // The interface arrived: acted on only while the window is shown.
    void OnDeviceArrival();
    void OnDeviceRemoval();
    // Reads every queued notification; a stream stop or a device reset refreshes the form.
    void OnDriverNotification();
    // "Open" from the tray: reconnect, fill the presets, refresh, show.
    void OnOpen();
    // Minimising hides the panel into the tray and lets the device go.
    void OnMinimize();
    void OnDestroy();

    [[nodiscard]] bool IsConnected() const { return device_.IsOpen(); }
    [[nodiscard]] std::u16string_view StatusText() const { return IsConnected() ? kConnected : kDisconnected; }
    [[nodiscard]] CMvCplForm& Form() { return form_; }
    [[nodiscard]] CMVNotificator& Notificator() { return notificator_; }

private:
    // Opens the device and, when that worked, starts the notificator aimed at the frame.
    void Connect();
    void StopNotificator();

    CMvStaticDrvIntf& device_;
    FrameView& view_;
    CMvCplForm form_;
    CMVNotificator notificator_;
};

} // namespace MV::PANEL
