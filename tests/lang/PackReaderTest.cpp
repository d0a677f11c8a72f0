#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lang/LangCommon.h"
#include "lang/LangFixture.h"
#include "platform/components/ComCtrls.h"
#include "platform/components/Forms.h"
#include "platform/components/Grids.h"
#include "platform/components/ListControls.h"

namespace helmsor {
namespace {

// A window as a design makes it: the form owns its controls; a panel owns
// the label placed on it (as a frame owns its parts).
struct Window {
  // Gives the controls known contents, so that a text from a pack can be told from an untouched
  // one. The body runs after all the members below are built, which is why it can use the
  // pointers.
  Window() {
    combo->Items().SetText("one\ntwo");
    combo->SetItemIndex(1);
    list->Columns().Add()->SetCaption("Code");
    tree->Items().Add("root");
    grid->Columns().Add()->Title().SetCaption("Title");
    memo->Lines().SetText("first");
    onPanel->SetCaption("design");
    panel->SetCaption("design");
  }
  // Must stay the first member: members are built in the order of declaration and the controls
  // take the address of the form as their owner. For the same reason panel comes before onPanel.
  TForm form{nullptr, "frmMain"};
  TComboBox* combo = new TComboBox(&form, "cbKind");
  TListView* list = new TListView(&form, "lvRows");
  TTreeView* tree = new TTreeView(&form, "tvTree");
  TDBGrid* grid = new TDBGrid(&form, "dbgRows");
  TMemo* memo = new TMemo(&form, "mmNote");
  TLabel* label = new TLabel(&form, "Label1");
  TPanel* panel = new TPanel(&form, "pnlTop");
  TLabel* onPanel = new TLabel(panel, "lblOnPanel");
};

void Read(Window& w, const std::string& body, const std::vector<std::string>& exclude = {}) {
  // The added root has no attributes, so it changes nothing on the form, to which a root element
  // applies.
  auto doc = XmlDocument::LoadText("<Pack>" + body + "</Pack>");
  // A failed ASSERT leaves only this function; the calling test goes on with an unread window.
  ASSERT_EQ(doc->ParseErrorCode(), 0) << doc->ParseErrorReason();
  TLangReader reader(doc);
  TStringList ex;
  for (const std::string& e : exclude) ex.Add(e);
  // The reader is given the address of the list, so ex has to be alive while ReadComponent runs.
  reader.SetExcludeList(&ex);
  reader.ReadComponent(&w.form);
}

class PackReaderTest : public ::testing::Test {
 protected:
  test::LangFixture machine;
};

// Line positions count from 0. The highest one used with success is 65535, which makes 65536
// lines; 131071 and 196607 are passed over even though the list is already long by then, so the
// limit is on the position itself and not on the size of one step.
TEST_F(PackReaderTest, AttributesReachTheirProperties) {
  struct Case {
    const char* element;
    std::function<std::string(Window&)> observed;
    const char* expected;
  };
  // A string list grows to reach its index: Items_3 on two lines adds an empty third line and
  // writes the fourth. Collections and trees do not grow, so Columns_1 with a single column and
  // Items_5 with a single node change nothing. The list view takes Columns_0 directly, but the
  // grid needs the longer path Columns.Items_0.
  const Case cases[] = {
      {R"(<Label1 Caption="Total" Hint="sum"/>)", [](Window& w) { return w.label->Caption() + "|" + w.label->Hint(); },
       "Total|sum"},
      {R"(<cbKind Items_3="four"/>)",
       [](Window& w) {
         // The selected position is read along with the text, because changing the lines must not
         // lose the selection.
         return w.combo->Items().Text() + "|" + std::to_string(w.combo->ItemIndex());
       },
       "one\r\ntwo\r\n\r\nfour\r\n|1"},
      {R"(<cbKind Items_1="TWO"/>)", [](Window& w) { return w.combo->Items()[1] + std::to_string(w.combo->ItemIndex()); },
       "TWO1"},
      {R"(<lvRows Columns_1.Caption="Name"/>)",
       [](Window& w) {
         // The three values are joined so that "1Code" proves three things: no column was added,
         // the existing one kept its caption, and the text did not land on the list view itself.
         return std::to_string(w.list->Columns().Count()) + w.list->Columns().Items(0)->Caption() + w.list->Caption();
       },
       "1Code"},
      {R"(<lvRows Columns_0.Caption="Key"/>)", [](Window& w) { return w.list->Columns().Items(0)->Caption(); }, "Key"},
      {R"(<tvTree Items_0.Text="Top"/>)", [](Window& w) { return w.tree->Items().Item(0)->Text(); }, "Top"},
      {R"(<tvTree Items_5.Text="Top"/>)", [](Window& w) { return w.tree->Items().Item(0)->Text(); }, "root"},
      {R"(<dbgRows Columns.Items_0.Title.Caption="Voucher"/>)",
       [](Window& w) { return w.grid->Columns().Items(0)->Title().Caption(); }, "Voucher"},
      {R"(<dbgRows Columns_0.Title.Caption="Voucher"/>)",
       [](Window& w) { return w.grid->Columns().Items(0)->Title().Caption(); }, "Title"},
      {R"(<Label1 Font.Charset="GB2312_CHARSET"/>)", [](Window& w) { return std::to_string(w.label->Font().Charset()); },
       "134"},
      {R"(<Label1 Font.Charset="136" Font.Color="clBlue" Font.Style="[fsBold]"/>)",
       [](Window& w) {
         // clBlue is stored with blue in the high byte, 0xFF0000, which is 16711680. The set is
         // written with brackets in the pack but reads back without them.
         return std::to_string(w.label->Font().Charset()) + " " + std::to_string(w.label->Font().Color()) + " " +
                GetSetProp(&w.label->Font(), "Style");
       },
       "136 16711680 fsBold"},
      {R"(<Label1 Color="clNoSuchColour" Caption="still read"/>)", [](Window& w) { return w.label->Caption(); },
       "still read"},
      {R"(<Label1 NoSuchProperty="x" Font.NoSuch="y" NoObject.Caption="z" Caption="after"/>)",
       [](Window& w) { return w.label->Caption(); }, "after"},
      {R"(<Label1  Font.Name = "Tahoma"/>)", [](Window& w) { return w.label->Font().Name(); }, "Tahoma"},
      {R"(<mmNote Lines_2="third"/>)", [](Window& w) { return w.memo->Lines().Text(); }, "first\r\n\r\nthird\r\n"},
      {R"(<mmNote Lines="ignored"/>)", [](Window& w) { return w.memo->Lines().Text(); }, "first\r\n"},
      // A line far past the end would add that many empty lines first: a
      // pack cannot grow a list without bound, neither at once nor in steps.
      {R"(<mmNote Lines_999999999="far" Hint="after"/>)",
       [](Window& w) { return w.memo->Lines().Text() + w.memo->Hint(); }, "first\r\nafter"},
      {R"(<mmNote Lines_65535="last" Lines_131071="past" Lines_196607="past"/>)",
       [](Window& w) { return std::to_string(w.memo->Lines().Count()) + w.memo->Lines()[65535]; }, "65536last"},
      {R"(<cbKind Items_99999999="far"/>)", [](Window& w) { return std::to_string(w.combo->Items().Count()); }, "2"},
      {R"(<cbKind Style="csDropDownList" Items_x="y"/>)", [](Window& w) { return std::to_string(w.combo->Style()); },
       "2"},
  };
  for (const Case& c : cases) {
    // Each case gets a new window, since the expected values count on the contents set by the
    // constructor.
    Window w;
    Read(w, c.element);
    EXPECT_EQ(c.observed(w), c.expected) << c.element;
  }
}

TEST_F(PackReaderTest, RootAppliesToTheWindowThenItsOwnElementAgain) {
  Window w;
  std::vector<std::string> seen;
  auto doc = XmlDocument::LoadText(R"(<Any Caption="from root"><frmMain Caption="from element"/></Any>)");
  TLangReader reader(doc);
  reader.FBeforeLoad = [&](TComponent* c, const XmlNode& n) { seen.push_back("before " + c->Name() + " " + n.NodeName()); };
  // Logs the caption at the moment of the event, which shows that the attributes are applied
  // between the two handlers. The cast holds because only the root and frmMain have elements here,
  // and both are read into the form.
  reader.FAfterLoad = [&](TComponent* c, const XmlNode&) { seen.push_back("after " + static_cast<TForm*>(c)->Caption()); };
  reader.ReadComponent(&w.form);
  EXPECT_EQ(seen, (std::vector<std::string>{"before frmMain Any", "after from root", "before frmMain frmMain",
                                             "after from element"}));
  EXPECT_EQ(w.form.Caption(), "from element");
}

TEST_F(PackReaderTest, ExcludedComponentKeepsItsTextsWhileWhatItOwnsIsRead) {
  Window w;
  // The excluded name matches in spite of its blanks and its case. The exclusion is not passed on:
  // lblOnPanel is owned by the panel and is still read.
  Read(w, R"(<pnlTop Caption="panel"/><lblOnPanel Caption="label"/><Label1 Caption="other"/>)", {" PNLTOP "});
  EXPECT_EQ(w.panel->Caption(), "design");
  EXPECT_EQ(w.onPanel->Caption(), "label");
  EXPECT_EQ(w.label->Caption(), "other");
}

TEST_F(PackReaderTest, OnlyTheFirstElementOfANameCountsAnywhereInTheDocument) {
  Window w;
  // The nested element comes first in document order and wins. The second one is dropped as a
  // whole and not merged, so its Hint does not arrive either.
  Read(w, R"(<Group><Label1 Caption="first"/></Group><Label1 Caption="second" Hint="h"/>)");
  EXPECT_EQ(w.label->Caption(), "first");
  EXPECT_EQ(w.label->Hint(), "");
}

TEST_F(PackReaderTest, ItemsByPositionAndByName) {
  Window w;
  auto doc = XmlDocument::LoadText(R"(<Label1 Caption="c" Hint="h"/>)");
  // The reader works on the attributes of this one element, with Caption at position 0 and Hint at
  // position 1.
  auto reader = TReaderFactory::CreateReader(w.label, doc->DocumentElement());
  reader->ReadItem(Variant("Hint"));
  EXPECT_EQ(w.label->Hint(), "h");
  EXPECT_EQ(w.label->Caption(), "");
  reader->ReadItem(Variant(2.0));  // neither a position nor a name
  // Position 5 lies past the two attributes and is passed over without an error.
  reader->ReadItem(Variant(5));
  EXPECT_EQ(w.label->Caption(), "");
  // A byte counts as a position like any other integer, unlike the floating-point value above.
  reader->ReadItem(Variant::Byte(0));
  EXPECT_EQ(w.label->Caption(), "c");
}

TEST_F(PackReaderTest, PropertyPathSetter) {
  Window w;
  SetPropPath(w.label, "Font.Charset", Variant(134));
  EXPECT_EQ(w.label->Font().Charset(), 134);
  SetPropPath(w.label, "Font.Name", Variant("Tahoma"));
  EXPECT_EQ(w.label->Font().Name(), "Tahoma");
  SetPropPath(w.label, "NoSuchProperty", Variant("x"));  // nothing happens
  // A missing property at the end of the path is passed over, but a missing object on the way to
  // it raises.
  EXPECT_THROW(SetPropPath(w.label, "NoObject.Caption", Variant("x")), EPropertyError);
  EXPECT_THROW(SetPropPath(w.combo, "Style", Variant("csNoSuch")), EPropertyConvertError);
  EXPECT_FALSE(TrySetPropPath(w.combo, "Style", Variant("csNoSuch")));
  EXPECT_TRUE(TrySetPropPath(w.label, "Visible", Variant(false)));  // a Boolean goes as its identifier
  EXPECT_FALSE(w.label->Visible());
  EXPECT_EQ(GetObjectPropByName(w.grid, "TitleFont"), &w.grid->TitleFont());
  // Gives null instead of raising when the name does not lead to an object.
  EXPECT_EQ(GetObjectPropByName(w.grid, "ReadOnly"), nullptr);
}

}  // namespace
}  // namespace helmsor
