// The setup pages on the screen, opened from the main window's menus and the
// Advanced buttons against the simulated drive: their pictures (in the build
// tree's screenshots/drivara2/setup/), the field-weakening diagrams against
// their twips tables, the Advanced button by mouse, and the close refused
// while a write waits.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "delivered_input.h"
#include "drive_setup/page_dialog.h"
#include "drive_link/link_wait.h"
#include "platform/testing/bounded_pump.h"
#include "program_on_pty.h"
#include "platform/ui/testing/modal_answer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/twips.h"

namespace drivara2::setup {
namespace {

using platform::ui::MessageAnswer;
using platform::ui::test_support::AnswerNextModal;
using platform::ui::test_support::SaveWidgetPng;
using platform::ui::test_support::TestApp;

using testing::ProgramOnPty;

PageDialog* Page(QDialog& d) { return dynamic_cast<PageDialog*>(&d); }

// Opens the menu entry's page, hands it to `look` inside its modal loop and
// closes it; false when no page came up.
bool WithMenuPage(ProgramOnPty& t, const std::string& menu, const std::function<void(PageDialog&)>& look) {
  bool seen = false;
  AnswerNextModal<QDialog>([&](QDialog& d) {
    if (PageDialog* page = Page(d)) {
      seen = true;
      look(*page);
    }
    d.close();
  });
  t.program.window.Menu(menu)->trigger();
  EXPECT_TRUE(platform::testing::PumpUntil([&] { return !t.program.window.StepsPending(); }));  // the entry acts after its choice
  return seen;
}

// A click on the option's round mark (a wide option takes clicks on its mark
// and caption only).
void ClickOption(QRadioButton* option) {
  QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}

void Shot(QWidget& w, const std::string& name) {
  QApplication::processEvents();
  EXPECT_FALSE(SaveWidgetPng(w, "drivara2/setup/" + name + ".png").empty()) << name;
}

struct MenuPage {
  const char* menu;
  const char* page;
  const char* advanced;  // page behind the Advanced button, or null
};

TEST(SetupPages, OpenFromTheMenusAndAdvancedButtonsFilledFromTheDrive) {
  ProgramOnPty t;
  const MenuPage pages[] = {
      {"mnuParameter_Homing", "frmSettings_Homing", "frmSettings_Homing_Adv"},
      {"mnuParameter_InPosition", "frmSettings_InPosition", nullptr},
      {"mnuParameter_SoftLimit", "frmSettings_SoftLimit", nullptr},
      {"mnuParameter_ER", "frmSettings_ER", nullptr},
      {"mnuParameter_Pulse", "frmSettings_Pulse", "frmSettings_Pulse_Adv"},
      {"mnuParameter_Boot", "frmSettings_Boot", nullptr},
      {"mnuParameter_PID", "frmSettings_PID", nullptr},
      {"mnuParameter_Filter", "frmSettings_Filter", nullptr},
      {"mnuParameter_LT", "frmSettings_LT", "frmSettings_LT_Adv"},
      {"mnuInitialize_MotorParameter", "frmMotor_Parameters", nullptr},
  };
  for (const MenuPage& m : pages) {
    std::string advanced_seen;
    const bool seen = WithMenuPage(t, m.menu, [&](PageDialog& page) {
      EXPECT_EQ(page.objectName().toStdString(), m.page);
      EXPECT_EQ(page.windowTitle().toStdString(), FindPage(m.page)->caption);
      Shot(page, m.page);
      if (!m.advanced) return;
      // The pulse page opens in stand-alone mode: Pulse mode by mouse first.
      if (auto* pulse = qobject_cast<QRadioButton*>(page.Control("optSD_P1_Pulse"))) {
        ClickOption(pulse);
        QApplication::processEvents();
      }
      auto* adv = qobject_cast<QPushButton*>(page.Control("cmdAdv"));
      ASSERT_TRUE(adv);
      ASSERT_TRUE(adv->isEnabled()) << m.page;
      AnswerNextModal<QDialog>([&](QDialog& d) {
        if (PageDialog* child = Page(d)) {
          advanced_seen = child->objectName().toStdString();
          EXPECT_EQ(child->parentWidget(), &page);
          Shot(*child, m.advanced);
        }
        d.close();
      });
      adv->click();
      // The page behind it opens after the click.
      ASSERT_TRUE(platform::testing::PumpUntil([&] { return !page.StepsPending(); }));
    });
    EXPECT_TRUE(seen) << m.menu;
    if (m.advanced) {
      EXPECT_EQ(advanced_seen, m.advanced);
    }
  }
  // The calibration page comes with the wizard; here it is opened directly.
  PageDialog calibration(*FindPage("frmInitinalize_1_CLS"), t.program.host);
  calibration.show();
  Shot(calibration, "frmInitinalize_1_CLS");
  EXPECT_EQ(qobject_cast<QLineEdit*>(calibration.Control("txtCLS_P1"))->text(), "10");
  EXPECT_TRUE(t.NewLines().empty());  // opening pages sends nothing
}

TEST(SetupPages, AdvancedFollowsAMouseClickNotTheKeyboard) {
  ProgramOnPty t;
  PageDialog page(*FindPage("frmSettings_Pulse"), t.program.host);
  page.show();
  auto* pulse = qobject_cast<QRadioButton*>(page.Control("optSD_P1_Pulse"));
  auto* stand = qobject_cast<QRadioButton*>(page.Control("optSD_P1_Stand"));
  QWidget* adv = page.Control("cmdAdv");
  EXPECT_TRUE(stand->isChecked());  // the simulated drive runs stand-alone
  EXPECT_FALSE(adv->isEnabled());
  pulse->setFocus();
  QTest::keyClick(pulse, Qt::Key_Space);
  QApplication::processEvents();
  EXPECT_TRUE(pulse->isChecked());
  EXPECT_FALSE(adv->isEnabled());
  ClickOption(stand);
  ClickOption(pulse);
  QApplication::processEvents();
  EXPECT_TRUE(adv->isEnabled());
}

TEST(SetupPages, OkByEnterChecksTheBoxFirstAndCloseWaitsForTheWrite) {
  ProgramOnPty t;
  PageDialog page(*FindPage("frmSettings_InPosition"), t.program.host);
  page.show();
  QApplication::setActiveWindow(&page);
  auto* box = qobject_cast<QLineEdit*>(page.Control("txtINP_P1"));
  box->setFocus();
  QApplication::processEvents();
  box->selectAll();
  QTest::keyClicks(box, "-5");
  t.drive.engine.Faults().reply_delay_ms = 30;
  bool looked = false;
  QTimer::singleShot(5, [&] {
    looked = true;
    page.close();
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(page.isEnabled());
  });
  // OK pressed while the box keeps the focus (Enter or a mnemonic).
  page.model().Ok();
  EXPECT_TRUE(looked);
  ASSERT_FALSE(t.NewLines().empty());
  EXPECT_EQ(t.NewLines().front(), "INP 10 100");
  page.close();
  EXPECT_FALSE(page.isVisible());
}

// An edited box, Return in it, then a click on OK: Return is no OK and sends
// nothing; the press takes the focus and the box is checked, the release
// reaches OK and the page writes; nothing inside the click's delivery, once
// each, in that order, and OK is up again. OK clicked twice before its
// write ran writes once.
TEST(SetupPages, AnEditThenAClickOnOkChecksTheBoxThenWritesOnce) {
  ProgramOnPty t;
  const PageDescription& description = *FindPage("frmSettings_InPosition");
  for (const int presses : {1, 2}) {
    SCOPED_TRACE(presses);
    PageDialog page(description, t.program.host);
    page.show();
    QApplication::setActiveWindow(&page);
    auto* box = qobject_cast<QLineEdit*>(page.Control("txtINP_P1"));
    box->setFocus();
    QApplication::processEvents();
    box->selectAll();
    QTest::keyClicks(box, "-5");
    const std::size_t before = t.NewLines().size();
    drivara2::testing::DeliverKey(page.windowHandle(), Qt::Key_Return, "\r");
    ASSERT_TRUE(platform::testing::PumpUntil([&] { return !page.StepsPending(); }));
    EXPECT_EQ(t.NewLines().size(), before);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->text(), "-5");

    auto* ok = qobject_cast<QPushButton*>(page.Control(description.ok_button));
    for (int i = 0; i < presses; ++i) {
      drivara2::testing::DeliverClick(page.windowHandle(), ok->mapTo(&page, ok->rect().center()));
      EXPECT_EQ(t.NewLines().size(), before) << "sent inside the delivery of press " << i + 1;
      EXPECT_FALSE(ok->isDown());
    }
    ASSERT_TRUE(platform::testing::PumpUntil([&] { return !page.StepsPending() && !LinkWait::Running(); }));
    const std::vector<std::string> all = t.NewLines();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
              std::vector<std::string>{"INP 10 100"});
    EXPECT_EQ(box->text(), "10");
    EXPECT_TRUE(page.isEnabled());
  }
}

// The axis-direction procedure's side of the motor-type dialog, played by a
// stand-in caller: the dialog closes itself after its write and leaves 2 in
// ProcedureMode only after a good one.
TEST(SetupPages, MotorTypeInsideTheProcedureClosesItself) {
  ProgramOnPty t;
  for (const bool mute : {false, true}) {
    t.program.host.ParametersLoaded = kTrue;
    t.drive.engine.Faults().mute = mute;
    t.program.host.ProcedureMode = 1;
    bool pressed = false;
    AnswerNextModal<QDialog>([&](QDialog& d) {
      PageDialog* page = Page(d);
      ASSERT_TRUE(page);
      page->model().form()["cboMotor_Type"].list_index = 1;
      pressed = true;
      qobject_cast<QPushButton*>(page->Control("cmdRF"))->click();  // no close here: the dialog closes itself
    });
    OpenPage(t.program.host, "frmMotor_Parameters");
    EXPECT_TRUE(pressed);
    EXPECT_EQ(t.program.host.ProcedureMode, mute ? 1 : 2) << mute;
  }
}

void ExpectNear(int got, int twips, const std::string& what) {
  EXPECT_LE(std::abs(got - platform::ui::TwipsToPixels(twips)), 1) << what;
  EXPECT_LE(std::abs(got * 15 - twips), 15) << what;
}

TEST(SetupPages, FieldWeakeningDiagramsStandAtTheirTwips) {
  ProgramOnPty t;
  for (const char* name : {"frmSettings_LT", "frmSettings_LT_Adv"}) {
    const PageDescription& d = *FindPage(name);
    PageDialog page(d, t.program.host);
    page.show();
    EXPECT_EQ(page.width(), platform::ui::TwipsToPixels(d.client_width));
    EXPECT_EQ(page.height(), platform::ui::TwipsToPixels(d.client_height));
    for (const DiagramLine& l : d.diagram.lines) {
      const QLine line = page.LinePixels(l.name);
      ExpectNear(line.x1(), l.x1, l.name + " x1");
      ExpectNear(line.y1(), l.y1, l.name + " y1");
      ExpectNear(line.x2(), l.x2, l.name + " x2");
      ExpectNear(line.y2(), l.y2, l.name + " y2");
    }
    for (const PlacedControl& p : d.diagram.placed) {
      QWidget* w = page.Control(p.control);
      ASSERT_TRUE(w) << p.control;
      ExpectNear(w->x(), p.left, p.control + " left");
      ExpectNear(w->y(), p.top, p.control + " top");
    }
  }
  // The places the Part's table gives, beside the rules they come from.
  const PageDescription& lt = *FindPage("frmSettings_LT");
  const std::vector<std::tuple<std::string, int, int>> places = {
      {"labTitle_LT1", 2200, 2600}, {"txtLT_P1", 2200, 2870}, {"labTitle_LT2", 3600, 2600},
      {"txtLT_P2", 3600, 2870},     {"labTitle_LT5", 300, 1030}, {"txtLT_P5", 300, 1300},
      {"labV", 5200, 2300},         {"labV_Tani", 5200, 2540},  {"labP", 905, 300}, {"labP_Tani", 805, 540}};
  for (const auto& [control, left, top] : places) {
    const auto it = std::find_if(lt.diagram.placed.begin(), lt.diagram.placed.end(),
                                 [&](const PlacedControl& p) { return p.control == control; });
    ASSERT_NE(it, lt.diagram.placed.end());
    EXPECT_EQ(it->left, left) << control;
    EXPECT_EQ(it->top, top) << control;
  }
}

}  // namespace
}  // namespace drivara2::setup
