/*
 * Drives a language controller through opening, closing and changing its pack, and checks its
 * state, its events and its reader after each step. Packs come from files below the fixture's
 * temporary folder or from text set in memory. The fixture hooks the four open and close events
 * and records their names in one list, whose order and length show which steps really happened.
 * Tests that repeat activations clear that list between rounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/LangFixture.h"
#include "lang/LanguageController.h"
#include "platform/components/Forms.h"

namespace helmsor {
namespace {

// The machine is declared before the controller, so its configuration is set up before the
// controller is constructed and outlives it.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto* e : {&ctl.BeforeOpen, &ctl.AfterOpen, &ctl.BeforeClose, &ctl.AfterClose}) {
      // The event is recognised by its address, and the handler captures the name by value because
      // the loop variable is gone by the time it fires.
      const char* name = e == &ctl.BeforeOpen ? "BeforeOpen" : e == &ctl.AfterOpen ? "AfterOpen"
                         : e == &ctl.BeforeClose ? "BeforeClose" : "AfterClose";
      *e = [this, name](TComponent* sender) {
        EXPECT_EQ(sender, &ctl);
        events.push_back(name);
      };
    }
  }
  // The counter gives each call a path of its own. A table of cases writes several packs before
  // the first is opened, and with one path the last would overwrite the others.
  std::string Pack(const std::string& body) {
    std::string path = machine.env.Root() + "pack" + std::to_string(++packs) + ".Lng";
    test::WriteFile(path, body);
    return path;
  }

  test::LangFixture machine;
  TQvLangController ctl{nullptr, "LangController"};
  std::vector<std::string> events;
  int packs = 0;
};

// Five SetActive calls give only four events: opening an open controller or closing a closed one
// fires nothing.
TEST_F(ControllerTest, OpensAndClosesWithItsEvents) {
  ctl.SetFileName(Pack(R"(<TfrmX Caption="x"/>)"));
  EXPECT_FALSE(ctl.Active());
  EXPECT_THROW(ctl.GetReader(), LanguageControllerError);
  ctl.SetActive(true);
  EXPECT_TRUE(ctl.Active());
  EXPECT_NE(ctl.GetReader(), nullptr);
  ctl.SetActive(true);  // already open: nothing
  ctl.SetActive(false);
  ctl.SetActive(false);
  EXPECT_EQ(events, (std::vector<std::string>{"BeforeOpen", "AfterOpen", "BeforeClose", "AfterClose"}));
  try {
    ctl.GetReader();
    FAIL();
  } catch (const LanguageControllerError& e) {
    EXPECT_STREQ(e.what(), "No active LanguageController!");
  }
}

TEST_F(ControllerTest, FailedActivationsRaiseAndLeaveItClosed) {
  struct Case {
    std::string file;  // "" : no file and no text
    std::string reasonPart;
  };
  // One way to fail per row: no source at all, an unclosed element, an unquoted attribute and a
  // missing file.
  const Case cases[] = {
      {"", "Cannot Find File !"},
      {Pack("<TfrmX Caption=\"x\">"), "Premature end of data"},
      {Pack("<TfrmX Caption=x/>"), "AttValue"},
      {machine.env.Root() + "missing.Lng", "does not exist"},
  };
  for (const Case& c : cases) {
    events.clear();
    ctl.SetFileName(c.file);
    try {
      ctl.SetActive(true);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << c.file;
    } catch (const LanguageControllerError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reasonPart), std::string::npos) << e.what();
    }
    EXPECT_FALSE(ctl.Active());
    EXPECT_THROW(ctl.GetReader(), LanguageControllerError);
    // A failed activation fires BeforeOpen but neither AfterOpen nor a close event.
    EXPECT_EQ(events, std::vector<std::string>{"BeforeOpen"}) << c.file;
  }
}

TEST_F(ControllerTest, ChangingFileTextOrPackNameCloses) {
  // Code page 437 leads to the ENG folder, where the two packs are written.
  machine.SetUICodePage("437");
  test::WriteFile(machine.Pack(machine.Client(), "ENG", "TfrmA"), "<TfrmA/>");
  test::WriteFile(machine.Pack(machine.Client(), "ENG", "TfrmB"), "<TfrmB/>");
  ctl.SetLangPackageName("TfrmA");
  EXPECT_EQ(ctl.FileName(), machine.Pack(machine.Client(), "ENG", "TfrmA"));
  ctl.SetActive(true);
  ctl.SetLangPackageName("TfrmA");  // the same name keeps the pack open
  EXPECT_TRUE(ctl.Active());
  ctl.SetLangPackageName("TfrmB");
  EXPECT_FALSE(ctl.Active());
  ctl.SetActive(true);
  // File and text exclude each other: setting the text closes the pack and empties the file name,
  // and setting a file name further down empties the text.
  ctl.XMLText().SetText("<InMemory Caption=\"m\"/>");
  EXPECT_FALSE(ctl.Active());
  EXPECT_EQ(ctl.FileName(), "");
  ctl.SetActive(true);
  EXPECT_EQ(ctl.GetReader()->FindComponentNode("InMemory").NodeName(), "InMemory");
  ctl.SetFileName(machine.Pack(machine.Client(), "ENG", "TfrmA"));
  EXPECT_FALSE(ctl.Active());
  EXPECT_EQ(ctl.XMLText().Count(), 0);
  ctl.SetActive(true);
  EXPECT_TRUE(ctl.Active());
}

TEST_F(ControllerTest, ServerDesignTakesTheServerFolder) {
  machine.SetUICodePage("950");
  test::WriteFile(machine.Pack(machine.Server(), "CHT", "TdmBatch"), "<TdmBatch/>");
  ctl.SetDesignType(dtServer);
  ctl.SetLangPackageName("TdmBatch");
  EXPECT_EQ(ctl.FileName(), machine.Server() + "MultiLanguage/CHT/TdmBatch.Lng");
  // The property takes the name of the enumeration value as text, as a stored design would give
  // it.
  SetPropValue(&ctl, "DesignType", Variant("dtClient"));
  EXPECT_EQ(ctl.DesignType(), dtClient);
}

TEST_F(ControllerTest, ReaderGetsExclusionsAndHandlersOfItsTime) {
  TForm form(nullptr, "frmMain");
  auto* a = new TLabel(&form, "lblA");
  auto* b = new TLabel(&form, "lblB");
  std::vector<std::string> loaded;
  // Collects the name of each component reported as loaded. The form itself comes first, and the
  // excluded lblA is not reported.
  ctl.AfterLoadComponent = [&](TComponent* c, const XmlNode&) { loaded.push_back(c->Name()); };
  ctl.ExcludeControls().Add("lblA");
  ctl.XMLText().SetText(R"(<P><lblA Caption="a"/><lblB Caption="b"/></P>)");
  ctl.SetActive(true);
  ctl.AfterLoadComponent = nullptr;  // reaches only readers made later
  // The reader was made when the pack opened, so it still calls the handler that has just been
  // removed from the controller.
  ctl.GetReader()->ReadComponent(&form);
  EXPECT_EQ(a->Caption(), "");
  EXPECT_EQ(b->Caption(), "b");
  EXPECT_EQ(loaded, (std::vector<std::string>{"frmMain", "lblB"}));
  ctl.ExcludeControls().Clear();  // the open reader's list follows
  ctl.GetReader()->ReadComponent(&form);
  EXPECT_EQ(a->Caption(), "a");
}

TEST_F(ControllerTest, ActiveFromADesignIsAppliedWhenLoaded) {
  ctl.SetFileName(Pack("<TfrmX/>"));
  // Between BeginLoading and EndLoading, setting Active is only remembered; the pack opens at
  // EndLoading.
  ctl.BeginLoading();
  SetPropValue(&ctl, "Active", Variant("True"));
  ctl.XMLText().SetText("<Ignored/>");  // reading the design: not a change of the pack
  EXPECT_FALSE(ctl.Active());
  // Empties the text again so that the file is the only source left when loading ends.
  ctl.XMLText().Clear();
  ctl.EndLoading();
  EXPECT_TRUE(ctl.Active());
  EXPECT_EQ(GetPropValue(&ctl, "Active").AsString(), "True");
}

}  // namespace
}  // namespace helmsor
