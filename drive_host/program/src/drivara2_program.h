/*
 * Builds the objects in dependency order and then ties them together by name: a control's event
 * goes from the window through its registered handler to the servo, capture or plot object, which
 * works on the shared host. The way back is the host's on_changed hook, which syncs the window and
 * the views that stand beside it. Start comes after construction and loads the host before the
 * window is shown. The destructor first unhooks callbacks that could reach members already
 * destroyed.
 */
#pragma once
// Everything the tuning host program is made of, wired together: the port,
// the command channel, the parameter table, the capture data, the program
// logic and its main window. The program's main and the window tests build
// one of these.
#include <memory>
#include <string>
#include <utility>

#include "drive_capture/capture_controls.h"
#include "drivara2_host/capture_data.h"
#include "drive_compensation/compensation_windows.h"
#include "drive_capture/main_plot.h"
#include "drive_capture/plot_controls.h"
#include "drivara2_host/drivara2_host.h"
#include "drive_setup/page_dialog.h"
#include "drive_setup/procedure_windows.h"
#include "busy_dialog_view.h"
#include "drivara2_host/jog_controls.h"
#include "drivara2_host/offset_centering.h"
#include "drivara2_host/quick_initialization.h"
#include "drivara2_host/terminal.h"
#include "drivara2_host/servo_procedures.h"
#include "frm_drivara2.h"
#include "lissajous_view.h"
#include "terminal_view.h"
#include "wait_view.h"
#include "wait_windows.h"
#include "platform/termios_serial_port.h"

namespace drivara2 {

// The handlers set in the constructor hold this pointer, so the object has to stay at the address
// where it was built; copying or moving it would leave them pointing at the old one.
struct Drivara2Program {
  // Services and timers may be given by tests; the program's own otherwise.
  Drivara2Program(platform::ui::MessageService& messages, platform::ui::FileDialogService& files,
                  SettingsStore& settings, std::unique_ptr<platform::TickSource> command_timer = nullptr,
                  std::unique_ptr<platform::TickSource> timer1 = nullptr,
                  std::unique_ptr<platform::TickSource> timer_o_command = nullptr,
                  std::unique_ptr<platform::TickSource> wait_timer = nullptr)
      : link(port, std::move(command_timer)),
        host(link, table, capture, messages, files, settings, std::move(timer1)),
        window(host),
        servo(host),
        quick(host, servo),
        // Without a parent: the main window is disabled while they are up,
        // and a dialog of it would be disabled too. Each stands in front of
        // the window that started its procedure, modal.
        svon_view(servo.SvonDialog(), nullptr),
        home_view(servo.HomeDialog(), nullptr),
        terminal(host, clipboard, files),
        terminal_view(terminal, &window),
        capture_controls(host, std::move(timer_o_command), std::move(wait_timer)),
        // Without a parent, like the busy dialogs: the main window is
        // disabled while it is up.
        wait_view(capture_controls.Wait(), host, nullptr),
        plot(capture, host.Main(), *window.PicMain()),
        plot_controls(host, plot) {
    // The rule is installed once, and then the three windows without a parent are marked for it.
    // The terminal has the main window as its parent and is not marked.
    InstallWaitWindowRule();
    MarkAsWaitWindow(svon_view);
    MarkAsWaitWindow(home_view);
    MarkAsWaitWindow(wait_view);
    // One hook serves all standing views, so a new view that shows host state needs its Sync added
    // here. The Lissajous window is absent because it exists only while cmdLissajous_Click runs.
    host.on_changed = [this] {
      window.Sync();
      svon_view.Sync();
      home_view.Sync();
      terminal_view.Sync();
      wait_view.Sync();
    };
    // These calls add their windows to the host from outside; the compensation editor is also
    // handed the function that makes its graph.
    setup::RegisterSetupPages(host);
    setup::RegisterProcedureWindows(host, servo);
    compensation::RegisterCompensationEditor(host, compensation::MakePictureGraph);
    // Controls are tied by plain strings, so the compiler cannot catch a misspelt name; each must
    // match the name the window uses for that control.
    window.SetControlHandler("chkMotorFree", [this] { servo.chkMotorFree_MouseUp(); });
    window.SetControlHandler("chkOpenLoop", [this] { servo.chkOpenLoop_MouseUp(); });
    window.SetControlHandler("chkSVON", [this] { servo.chkSVON_MouseUp(); });
    window.SetControlHandler("cmdGoHome", [this] { servo.cmdGoHome_Click(); });
    for (const char* option : {"optMotion_Step", "optMotion_PR", "optMotion_PA"})
      window.SetControlHandler(option, [this] { Motion_Mode_Display(host); });
    // Capturing the pointer by value is enough here, because it points to a string literal that
    // lives as long as the program.
    for (const char* box : {"txtDistance_X", "txtDistance_Y"})
      window.SetControlHandler(box, [this, box] { DistanceLostFocus(host, box); });
    const std::pair<const char*, JogArrow> arrows[] = {{"cmdMove_Right", JogArrow::kRight},
                                                       {"cmdMove_Left", JogArrow::kLeft},
                                                       {"cmdMove_UP", JogArrow::kUp},
                                                       {"cmdMove_Down", JogArrow::kDown}};
    // The arrow is copied into the handler, since the array ends with the constructor.
    for (const auto& [name, arrow] : arrows)
      window.SetControlHandler(name, [this, a = arrow] { cmdMove_Click(host, a); });
    // The number makes up the control's name and is also the handler's argument: k = 2 ties
    // cmdOffsetChange_Data2 to cmdOffsetChange_Click(2). It is captured by value because the loop
    // goes on changing it.
    for (std::int16_t k = 1; k <= 3; ++k) {
      const std::string n = std::to_string(k);
      window.SetControlHandler("cmdOffsetChange_Data" + n, [this, k] { plot_controls.cmdOffsetChange_Click(k); });
      window.SetControlHandler("chkDifference_Data" + n, [this, k] { plot_controls.chkDifference_MouseUp(k); });
    }
    // Each box answers to three events, keyed as the name with a suffix, such as "TMin.KeyUp". The
    // handlers hold their own copy of the name, because the loop's string is gone after each turn.
    for (const std::string box : {"TMin", "TMax", "YMin", "YMax", "txtMul_Data1", "txtMul_Data2", "txtMul_Data3",
                                  "txtOff_Data1", "txtOff_Data2", "txtOff_Data3"}) {
      window.SetControlHandler(box + ".GotFocus", [this, box] { plot_controls.Box_GotFocus(box); });
      window.SetControlHandler(box + ".LostFocus", [this, box] { plot_controls.Box_LostFocus(box); });
      // The key code is read when the event arrives, not when the handler is registered.
      window.SetControlHandler(box + ".KeyUp", [this, box] { plot_controls.Box_KeyUp(box, window.LastKeyCode()); });
    }
    window.SetControlHandler("chkGrid_X", [this] { plot_controls.chkGrid_X_MouseUp(); });
    window.SetControlHandler("chkGrid_Y", [this] { plot_controls.chkGrid_Y_MouseUp(); });
    window.SetControlHandler("cmdFocus", [this] { plot_controls.cmdFocus_Click(); });
    window.SetControlHandler("picMain.Resize", [this] { plot_controls.picMain_Resize(); });
    window.SetControlHandler("cmdLissajous", [this] { cmdLissajous_Click(); });
    // The plot is declared after the capture controls and does not exist when they are built, so
    // they reach it through this hook.
    capture_controls.graphic_display = [this](bool auto_scale) { plot.Graphic_Display(auto_scale); };
    window.PicMain()->on_mouse = [this](platform::ui::MouseAction action, int button, int shift, double x, double y) {
      // The picture reports the position as double, while the plot's mouse methods are given
      // float; one conversion serves all three actions.
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      switch (action) {
        case platform::ui::MouseAction::kDown: plot.MouseDown(button, shift, fx, fy); break;
        case platform::ui::MouseAction::kMove: plot.MouseMove(button, shift, fx, fy); break;
        case platform::ui::MouseAction::kUp: plot.MouseUp(button, shift, fx, fy); break;
      }
    };
    window.SetControlHandler("cmdNSSetup", [this] { capture_controls.cmdNSSetup_Click(); });
    window.SetControlHandler("cmdCB", [this] { capture_controls.cmdCB_Click(); });
    window.SetControlHandler("cmdPlot", [this] { capture_controls.cmdPlot_Click(); });
    window.SetControlHandler("cmdSave", [this] { capture_controls.cmdSave_Click(); });
    // This box is keyed by its bare name although its handler deals with the loss of focus; the
    // combo box below has two events and needs the suffixes.
    window.SetControlHandler("txtTotalDataNumber", [this] { capture_controls.txtTotalDataNumber_LostFocus(); });
    window.SetControlHandler("NSDataCombo1.GotFocus", [this] { capture_controls.NSDataCombo1_GotFocus(); });
    window.SetControlHandler("NSDataCombo1.LostFocus", [this] { capture_controls.NSDataCombo1_LostFocus(); });
    // Openers are kept under the menu item's name, so these strings must match the names the host
    // looks up.
    host.window_openers["mnuInitinalize_Motor_Single"] = [this] { quick.mnuInitinalize_Motor_Single_Click(); };
    host.window_openers["mnuCom_Terminal"] = [this] { terminal_view.Run(); };
  }
  // This body runs before any member is destroyed. The members then go in reverse order, plot and
  // views ahead of window and host, so a late change or mouse event could otherwise call into
  // objects that are gone.
  ~Drivara2Program() {
    host.on_changed = nullptr;
    capture_controls.graphic_display = nullptr;
    window.PicMain()->on_mouse = nullptr;
  }

  // "Lissajous": the X-Y window, modal, after a download only. Each opening
  // starts from the layout's values.
  void cmdLissajous_Click() {
    // Without captured data there is nothing to draw, so the user gets a message and no window is
    // built.
    if (capture.setup.DataCaptured == 0) {
      host.Box(kNoPlotData, platform::ui::MessageIcon::Exclamation);
      return;
    }
    // The window lives on the stack for one opening, while the state it is given is a member and
    // outlasts it.
    FrmLissajous lissajous(host, lissajous_state, &window);
    // Loading comes before the first Sync, so the controls show the values just loaded.
    lissajous.Model().Form_Load();
    lissajous.Sync();
    window.Sync();
    // Runs its own event loop and returns when the window is closed, after which the window is
    // destroyed.
    lissajous.exec();
  }

  // Start-up: the probe, then the window.
  void Start() {
    // The load is finished before anything is visible; the Sync after show then brings its results
    // into the controls.
    host.Form_Load();
    window.show();
    window.Sync();
  }

  // Members are built in this order, whatever the order of the initializer list, and destroyed in
  // reverse. Each one stands after those it is given: link after port, host after link, table and
  // capture, window after host, quick after servo, plot_controls after plot. Moving one above
  // something it uses would hand it an object not yet built.
  platform::TermiosSerialPort port;
  DriveLink link;
  ParameterTable table;
  CaptureData capture;
  Drivara2Host host;
  FrmDrivara2 window;
  ServoProcedures servo;
  QuickInitialization quick;
  FrmBusyDialog svon_view;
  FrmBusyDialog home_view;
  QtClipboard clipboard;
  Terminal terminal;
  FrmTerminal terminal_view;
  CaptureControls capture_controls;
  FrmWait wait_view;
  MainPlot plot;
  PlotControls plot_controls;
  LissajousState lissajous_state;
};

}  // namespace drivara2
