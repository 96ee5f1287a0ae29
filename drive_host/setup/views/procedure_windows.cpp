/*
 * Builds the windows of the setup procedures and monitors and ties them to menu entries. Each view
 * lays out named widgets on a FormDialog over a form; button clicks call the model's handlers, and
 * Sync brings the form's state back to the widgets. Views hold references to their models, and
 * models may hold callbacks into their views, so a model must outlive its view and a view must
 * take its callbacks back. The openers set in RegisterProcedureWindows create both: the modal ones
 * for a single exec(), the status monitor once for all later uses.
 */
#include "drive_setup/procedure_windows.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "drive_setup/wait_window.h"
#include "drive_setup/alignment_pages.h"
#include "drive_setup/initialisation_wizard.h"
#include "drive_setup/page_dialog.h"
#include "drive_setup/sensor_calibration_page.h"

namespace drivara2::setup {
namespace {

// The wizard pages' client area in twips.
constexpr int kWizardWidth = 6030;
constexpr int kWizardHeight = 4935;

// Returns the label it was given, as Centred does, so the call can be wrapped around AddLabel
// inside addWidget.
QLabel* Title(QLabel* label) {
  QFont font = label->font();
  font.setPointSizeF(14.25);
  label->setFont(font);
  return label;
}

QLabel* Centred(QLabel* label) {
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// Buttons side by side at the bottom right.
QHBoxLayout* BottomRight(std::initializer_list<QWidget*> buttons) {
  auto* row = new QHBoxLayout;
  // The stretch comes before the buttons and takes the spare width, which pushes them to the
  // right.
  row->addStretch(1);
  for (QWidget* b : buttons) row->addWidget(b);
  return row;
}

}  // namespace

// --- Wizard pages -----------------------------------------------------------

WizardPageView::WizardPageView(WizardPage& page, QWidget* parent)
    : FormDialog(page.name(), page.form(), parent), page_(page) {
  // The page's name selects the layout, and each build function casts the page to the class that
  // goes with it. Any other name ends in BuildAlignmentSave, where the cast throws std::bad_cast
  // if the class does not fit.
  if (page.name() == "frmInitinalize_1") BuildCalibration();
  else if (page.name() == "frmInitinalize_2") BuildAlignmentData();
  else BuildAlignmentSave();
  colour_of = [this](std::string_view label) { return page_.Colour(label); };
  refuse_close = [this] { return page_.Form_Unload(); };
  page_.on_changed = [this] { Sync(); };
  // Ends exec(), which returns control to the callback that showed the page.
  page_.on_unload = [this] { QDialog::done(QDialog::Accepted); };
  Sync();
  FixAndCentre(kWizardWidth, kWizardHeight);
}

// The page lives on after this view, and its callbacks would otherwise keep a pointer to a
// destroyed dialog.
WizardPageView::~WizardPageView() {
  page_.on_changed = nullptr;
  page_.on_unload = nullptr;
}

void WizardPageView::BuildCalibration() {
  // p refers to the page itself and not to a local copy, so the click handlers can go on using it
  // after this function returns.
  auto& p = dynamic_cast<SensorCalibrationPage&>(page_);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(Title(AddLabel("Label1", "Calibrate sensor")));
  auto* top = new QHBoxLayout;
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(AddButton("cmdCLS_Open", "Set calibrate parameter", [&p] { p.cmdCLS_Open_Click(); }));
  buttons->addWidget(AddButton("cmdCL", "Calibrate", [&p] { p.cmdCL_Click(); }));
  buttons->addWidget(AddButton("cmdNN", "Refresh display", [&p] { p.cmdNN_Click(); }));
  top->addLayout(buttons);
  top->addStretch(1);
  outer->addLayout(top);
  auto* grid = new QGridLayout;
  grid->addWidget(Centred(AddLabel("Label12", "offset")), 0, 1, 1, 2);
  grid->addWidget(Centred(AddLabel("Label18", "Amplitude ratio")), 0, 3, 1, 2);
  const char* phase_labels[] = {"Label17", "Label8", "Label6", "Label7"};
  // Even columns are phase A and odd ones B, giving A, B, A, B in grid columns 1 to 4: one pair
  // under offset, one under the amplitude ratio.
  for (int c = 0; c < 4; ++c) grid->addWidget(Centred(AddLabel(phase_labels[c], c % 2 ? "B" : "A")), 1, c + 1);
  const char* rows[][2] = {{"Label9", "X1"}, {"Label10", "X2"}, {"Label11", "Y"}};
  for (int r = 0; r < 3; ++r) {
    grid->addWidget(AddLabel(rows[r][0], rows[r][1]), r + 2, 0);
    // kSensorCells holds two cells per row, A then B. Row r reads cells 2r and 2r + 1, so the Y
    // row (r = 2) takes 4 and 5 and the table needs at least six cells.
    const SensorCell& a = kSensorCells[static_cast<std::size_t>(2 * r)];
    const SensorCell& b = kSensorCells[static_cast<std::size_t>(2 * r + 1)];
    grid->addWidget(AddValue(a.offset_label), r + 2, 1);
    grid->addWidget(AddValue(b.offset_label), r + 2, 2);
    grid->addWidget(AddValue(a.ratio_label), r + 2, 3);
    grid->addWidget(AddValue(b.ratio_label), r + 2, 4);
  }
  outer->addLayout(grid);
  outer->addStretch(1);
  outer->addLayout(BottomRight({AddButton("cmdCancel", "Cancel", [&p] { p.cmdCancel_Click(); }),
                                AddButton("cmdNext", "Next >", [&p] { p.cmdNext_Click(); })}));
}

void WizardPageView::BuildAlignmentData() {
  auto& p = dynamic_cast<AlignmentDataPage&>(page_);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(Title(AddLabel("Label7", "Collect data for alignment")));
  auto* grid = new QGridLayout;
  grid->addWidget(AddButton("cmdNP", "Execute", [&p] { p.cmdNP_Click(); }), 0, 0, 1, 2);
  grid->addWidget(AddButton("cmdNPS_Read", "Refresh display", [&p] { p.cmdNPS_Read_Click(); }), 1, 0, 1, 2);
  grid->addWidget(AddButton("cmdFF_Display", "Display sub-period", [&p] { p.cmdFF_Display_Click(); }), 1, 3, 1, 2);
  // Each row gives the axis label's name and caption, then the names of its two unit labels. The
  // names need not run in order, since the grid position comes from r.
  const char* rows[][4] = {{"Label4", "X1", "Label1", "Label10"},
                           {"Label5", "X2", "Label2", "Label9"},
                           {"Label6", "Y", "Label3", "Label8"}};
  for (int r = 0; r < 3; ++r) {
    // Rows count from 0 but the value names from 1: the X1 row uses labNPS_P1 and labFF_P1, the Y
    // row labNPS_P3 and labFF_P3.
    const std::string n = std::to_string(r + 1);
    grid->addWidget(AddLabel(rows[r][0], rows[r][1]), r + 2, 0);
    grid->addWidget(AddValue("labNPS_P" + n), r + 2, 1);
    grid->addWidget(AddLabel(rows[r][2], "um"), r + 2, 2);
    grid->addWidget(AddValue("labFF_P" + n), r + 2, 3);
    grid->addWidget(AddLabel(rows[r][3], "um"), r + 2, 4);
  }
  outer->addLayout(grid);
  outer->addStretch(1);
  outer->addLayout(BottomRight({AddButton("cmdUpper", "< Previous", [&p] { p.cmdUpper_Click(); }),
                                AddButton("cmdNext", "Next >", [&p] { p.cmdNext_Click(); })}));
}

void WizardPageView::BuildAlignmentSave() {
  auto& p = dynamic_cast<AlignmentSavePage&>(page_);
  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(AddButton("cmdLNS", "Save parameters", [&p] { p.cmdLNS_Click(); }));
  top->addStretch(1);
  outer->addLayout(top);
  // With no values to show, the stretch keeps the save button at the top and the navigation
  // buttons at the bottom.
  outer->addStretch(1);
  outer->addLayout(BottomRight({AddButton("cmdUpper", "< Previous", [&p] { p.cmdUpper_Click(); }),
                                AddButton("cmdFinish", "Finish", [&p] { p.cmdFinish_Click(); })}));
}

// --- Axis directions --------------------------------------------------------

AxisDirectionView::AxisDirectionView(AxisDirectionPage& page, Drivara2Host& host, QWidget* parent)
    : FormDialog("frmSettings_Coordinate", page.form(), parent), page_(page), hook_(host, [this] { Sync(); }) {
  auto* outer = new QVBoxLayout(this);
  auto* frames = new QHBoxLayout;
  // Each entry is a caption followed by the names of the positive and the negative option. Every
  // axis has its own frame, so choosing a direction for X leaves the one for Y alone.
  const char* axes[][3] = {{"X Axis direction", "optX_P", "optX_N"}, {"Y Axis direction", "optY_P", "optY_N"}};
  for (const auto& axis : axes) {
    auto* frame = new QGroupBox(axis[0], this);
    auto* v = new QVBoxLayout(frame);
    v->addWidget(AddOption(axis[1], "Positive", frame));
    v->addWidget(AddOption(axis[2], "Negative", frame));
    frames->addWidget(frame);
  }
  outer->addLayout(frames);
  outer->addWidget(AddProgress("prbAS"));
  outer->addLayout(BottomRight({AddButton("cmdAS", "OK", [this] { page_.cmdAS_Click(); }),
                                AddButton("cmdCancel", "Cancel", [this] { page_.cmdCancel_Click(); })}));
  refuse_close = [this] { return page_.Form_Unload(); };
  page_.on_unload = [this] { QDialog::done(QDialog::Rejected); };
  // The opener calls the page's Form_Load before it creates this view, so the first Sync already
  // shows the loaded state.
  Sync();
  // Room for the reload's caption.
  setMinimumWidth(fontMetrics().horizontalAdvance("Loading all parameters from KERV........Please wait.") + 120);
  FixAndCentre();
}

// --- Sensor-signal monitor --------------------------------------------------

SensorMonitorView::SensorMonitorView(SensorSignalMonitor& monitor, QWidget* parent)
    : FormDialog("frmMonitor_ADCDisplay", monitor.form(), parent), monitor_(monitor) {
  // Its Stop ends the poll's exchange: it takes input while the poll waits.
  setProperty(kWaitWindowProperty, true);
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(Centred(AddLabel("labPhaseA", "Phase A")), 0, 1);
  grid->addWidget(Centred(AddLabel("labPhaseB", "Phase B")), 0, 2);
  const char* rows[] = {"X1 Axis", "X2 Axis", "Y Axis"};
  for (int r = 0; r < 3; ++r) {
    grid->addWidget(new QLabel(rows[r], this), r + 1, 0);
    // Value names run across the rows: row r takes 2r + 1 for phase A and 2r + 2 for phase B, so
    // the Y axis shows labG_P5 and labG_P6.
    grid->addWidget(AddValue("labG_P" + std::to_string(2 * r + 1)), r + 1, 1);
    grid->addWidget(AddValue("labG_P" + std::to_string(2 * r + 2)), r + 1, 2);
  }
  outer->addLayout(grid);
  outer->addLayout(BottomRight({AddButton("cmdG", "Display", [this] { monitor_.cmdG_Click(); }),
                                AddButton("cmdSTOP", "Stop", [this] { monitor_.cmdSTOP_Click(); })}));
  colour_of = [this](std::string_view label) { return monitor_.Colour(label); };
  refuse_close = [this] { return monitor_.Form_Unload(); };
  monitor_.on_changed = [this] { Sync(); };
  // Must follow the on_changed assignment, so that a change reported while loading reaches Sync.
  monitor_.Form_Load();
  FixAndCentre();
}

// The opener declares the monitor before the view, so the monitor is destroyed later and must not
// keep a callback into the view.
SensorMonitorView::~SensorMonitorView() { monitor_.on_changed = nullptr; }

// --- Position and status monitor --------------------------------------------

StatusMonitorView::StatusMonitorView(StatusMonitor& monitor, Drivara2Host& host, QWidget* parent)
    : FormDialog(kStatusMonitor, monitor.form(), parent), monitor_(monitor), host_(host) {
  // Qt::Window makes this an ordinary window, as suits its modeless use. CustomizeWindowHint
  // limits the frame to the hints listed, here the title and the close box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(Centred(AddLabel("labX_A", "X Axis")), 0, 1);
  grid->addWidget(Centred(AddLabel("labY_A", "Y Axis")), 0, 2);
  grid->addWidget(AddLabel("labCommandPosirion", "Command position"), 1, 0);
  grid->addWidget(AddValue("labXCommand"), 1, 1);
  grid->addWidget(AddValue("labYCommand"), 1, 2);
  grid->addWidget(AddLabel("labRealP", "Real position"), 2, 0);
  grid->addWidget(AddValue("labXRealPos"), 2, 1);
  grid->addWidget(AddValue("labYRealPos"), 2, 2);
  QPushButton* more = AddButton("cmdDisplay", "...", [this] { monitor_.cmdDisplay_Click(); });
  more->setFixedWidth(32);
  grid->addWidget(more, 2, 3);
  grid->addWidget(AddLabel("labHomingResult", "Homing result"), 3, 0);
  grid->addWidget(AddValue("labFR_P1"), 3, 1);
  grid->addWidget(AddValue("labFR_P2"), 3, 2);
  // The row number decides the place, not the order of the calls: this line sits in row 5, below
  // its own column headings in row 4.
  grid->addWidget(new QLabel("Error code", this), 5, 0);
  grid->addWidget(Centred(new QLabel("X Axis", this)), 4, 1);
  grid->addWidget(Centred(new QLabel("Y Axis", this)), 4, 2);
  grid->addWidget(Centred(new QLabel("Rotary Axis", this)), 4, 3);
  grid->addWidget(AddValue("labErrorCode_X"), 5, 1);
  grid->addWidget(AddValue("labErrorCode_Y"), 5, 2);
  grid->addWidget(AddValue("labErrorCode_R"), 5, 3);
  outer->addLayout(grid);
  outer->addLayout(BottomRight({AddButton("cmdDataRead", "Renew", [this] { monitor_.cmdDataRead_Click(); }),
                                AddButton("cmdErrorReset", "Reset error", [this] { monitor_.cmdErrorReset_Click(); })}));
  colour_of = [this](std::string_view label) { return monitor_.Colour(label); };
  refuse_close = [this] { return monitor_.Form_Unload(); };
  Sync();
  FixAndCentre();
}

// Together with hideEvent this keeps the form's visible flag equal to the window's state. The
// window is hidden and shown again over its life, so setting the flag once would not do.
void StatusMonitorView::showEvent(QShowEvent* event) {
  FormDialog::showEvent(event);
  monitor_.form().visible = true;
}

void StatusMonitorView::hideEvent(QHideEvent* event) {
  FormDialog::hideEvent(event);
  monitor_.form().visible = false;
}

// Has no model: it reads the form that the host keeps under kStatusMonitorX1X2. The opener calls
// LoadStatusX1X2 first, because the values are taken over by the Sync in this constructor.
StatusX1X2View::StatusX1X2View(Drivara2Host& host, QWidget* parent)
    : FormDialog(kStatusMonitorX1X2, host.Form(kStatusMonitorX1X2), parent) {
  auto* grid = new QGridLayout(this);
  grid->addWidget(Centred(new QLabel("X1 Axis", this)), 0, 1);
  grid->addWidget(Centred(new QLabel("X2 Axis", this)), 0, 2);
  grid->addWidget(new QLabel("Real position", this), 1, 0);
  grid->addWidget(AddValue("labX1RealPos"), 1, 1);
  grid->addWidget(AddValue("labX2RealPos"), 1, 2);
  Sync();
  FixAndCentre();
}

// --- Menu entries -------------------------------------------------------------

namespace {

// The modeless status monitor lives as long as the program, created on
// first use; the host's change notice keeps its view current.
struct StatusWindow {
  explicit StatusWindow(Drivara2Host& host) : model(host), view(model, host) {}
  // Must stay declared before view. Members are built in this order and destroyed in reverse, and
  // view holds a reference to model for its whole life.
  StatusMonitor model;
  StatusMonitorView view;
};

}  // namespace

// The openers keep references to host and servo, so both must outlive them. The modal openers
// create a new model and view on each call, and no state in those carries over from one opening to
// the next.
void RegisterProcedureWindows(Drivara2Host& host, ServoProcedures& servo) {
  host.window_openers["mnuInitinalize_Motor"] = [&host] {
    InitialisationWizard wizard(
        host,
        [](WizardPage& page) {
          // One view serves one showing of a page. When exec() returns, its destructor takes the
          // callbacks off the page before control goes back to the wizard.
          WizardPageView view(page);
          view.exec();
        },
        [&host] { OpenPage(host, "frmInitinalize_1_CLS", QApplication::activeModalWidget()); });
    wizard.Run();
  };
  host.window_openers["mnuParameter_Coordinate"] = [&host, &servo] {
    // The active modal widget is asked for when the parameter page opens, not here, so that the
    // page comes up over whichever window is in front then.
    AxisDirectionPage page(host, servo, [&host] { OpenPage(host, "frmMotor_Parameters", QApplication::activeModalWidget()); });
    page.Form_Load();
    AxisDirectionView view(page, host);
    view.exec();
  };
  host.window_openers["mnuMonitor_ADCDisplay"] = [&host] {
    SensorSignalMonitor monitor(host);
    SensorMonitorView view(monitor);
    view.exec();
  };
  // std::function needs a callable that can be copied, which a captured unique_ptr would prevent.
  // The shared_ptr around it makes all copies of the opener see the same window; it stays empty
  // until the first use.
  auto status = std::make_shared<std::unique_ptr<StatusWindow>>();
  host.window_openers["mnuMonitor_Status"] = [&host, status] {
    if (!*status) {
      *status = std::make_unique<StatusWindow>(host);
      // A plain pointer, since the model is part of the window: a shared pointer held in its own
      // callback would form a cycle and the window would not be freed.
      StatusWindow* window = status->get();
      window->model.show_x1x2 = [&host, window] {
        LoadStatusX1X2(host);
        StatusX1X2View x1x2(host, &window->view);
        x1x2.exec();
      };
      const std::function<void()> previous = host.on_changed;
      // Calls the handler that was there before and then refreshes this view. It is installed on
      // the first opening alone; doing so each time would add one more Sync to the chain. The
      // opener owns the window, so it must stay registered as long as this handler is in use.
      host.on_changed = [previous, window] {
        if (previous) previous();
        window->view.Sync();
      };
      // Runs once, after the handler is in place, so that changes made while loading show in the
      // view. Later openings just show the window and raise it.
      window->model.Form_Load();
    }
    (*status)->view.show();
    (*status)->view.raise();
  };
}

}  // namespace drivara2::setup
