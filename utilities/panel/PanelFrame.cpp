#include "utilities/panel/PanelFrame.h"

namespace MV::PANEL {

namespace {

// The notifications after which the form is read again; the others are read and dropped.
bool RefreshesForm(std::uint32_t code) {
    return code == static_cast<std::uint32_t>(DEVICE::Notification::StreamStopped) ||
           code == static_cast<std::uint32_t>(DEVICE::Notification::DeviceReset);
}

} // namespace

CMainFrame::CMainFrame(CMvStaticDrvIntf& device, std::string_view interfaceText, FrameView& view)
    : device_(device)
    , view_(view)
    , form_(device, view)
    , notificator_(interfaceText) {}

CMainFrame::~CMainFrame() {
    StopNotificator();
}

void CMainFrame::Connect() {
    (void)device_.Open();
    if (!IsConnected()) return;
    notificator_.SetTarget([this] { view_.PostDriverNotification(); });
    (void)notificator_.Start();
}

void CMainFrame::StopNotificator() {
    (void)notificator_.Stop();
    notificator_.SetTarget({});
}

void CMainFrame::OnCreate() {
    Connect();
    form_.FillPresets();
    form_.RefreshFromDriver();
    view_.Changed();
}

void CMainFrame::OnDeviceArrival() {
    // In the tray the device stays closed; it is opened when the panel is shown again.
    if (!view_.IsShown()) return;
    Connect();
    form_.FillPresets();
    form_.RefreshFromDriver();
    view_.Changed();
}

void CMainFrame::OnDeviceRemoval() {
    StopNotificator();
    device_.Close();
    form_.RefreshFromDriver();
    view_.Changed();
}

void CMainFrame::OnDriverNotification() {
    bool refresh = false;
    DEVICE::DriverNotification notification;
    while (notificator_.ReadNotification(notification) == 0)
        refresh = RefreshesForm(notification.code) || refresh;
    if (!refresh) return;
    form_.RefreshFromDriver();
    view_.Changed();
}

void CMainFrame::OnOpen() {
    Connect();
    // The presets were emptied when the device went; they are filled again before the refresh reads the selection.
    if (IsConnected()) form_.FillPresets();
    form_.RefreshFromDriver();
    view_.Changed();
    view_.Show(true);
}

void CMainFrame::OnMinimize() {
    StopNotificator();
    view_.Show(false);
    device_.Close();
    view_.Changed();
}

void CMainFrame::OnDestroy() {
    StopNotificator();
    device_.Close();
}

} // namespace MV::PANEL
