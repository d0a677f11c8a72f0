// The base form: what creation does to its components, the packs of its
// class chain, and message look-up.
#include <gtest/gtest.h>

#include "platform/components/Menus.h"
#include "platform/components/TypInfo.h"
#include "support/TestSupport.h"
#include "ui/QVForm.h"
#include "ui/UiEnv.h"

namespace helmsor {

// A window derived from the base form, with a component of each kind that
// creation looks at.
class TfrmProbe : public TQVForm {
  HS_PUBLISHED(TfrmProbe)

 public:
  explicit TfrmProbe(TDesignType design = dtClient) : TQVForm(nullptr, "frmProbe", design) {
    edit->SetCaption("x");
    helmsor::SetStrProp(edit, "ImeName", "Chinese (Simplified) - US Keyboard");
    label->SetCaption("design");
    oneImage->Glyph().SetSize(5, 3);
    oneImage->SetNumGlyphs(1);
    twoImages->Glyph().SetSize(6, 3);
    twoImages->SetNumGlyphs(2);
  }
  TEdit* edit = new TEdit(this, "Edit1");
  TLabel* label = new TLabel(this, "Label1");
  TBevel* bevel = new TBevel(this, "Bevel1");
  TSpeedButton* oneImage = new TSpeedButton(this, "SpeedButton1");
  TBitBtn* twoImages = new TBitBtn(this, "BitBtn1");
};
HS_CLASS_TABLE(TfrmProbe, TQVForm)

namespace test {
namespace {

TEST(QVForm, CreationClearsInputMethodsAndMakesTwoImageGlyphs) {
  UiEnv env(65001);
  env.Configure(dtClient, "936");
  std::unique_ptr<TfrmProbe> f(CreateForm<TfrmProbe>());
  EXPECT_EQ(GetStrProp(f->edit, "ImeName"), "");
  EXPECT_EQ(f->oneImage->Glyph().Width(), 10);
  EXPECT_EQ(f->oneImage->NumGlyphs(), 2);
  EXPECT_EQ(f->twoImages->Glyph().Width(), 6);  // already two images: untouched
  EXPECT_EQ(f->twoImages->NumGlyphs(), 2);
  EXPECT_NE(f->label->Font().Name(), "Tahoma");  // a Chinese interface keeps its fonts
  EXPECT_FALSE(f->Converted());
  // The base form's design.
  EXPECT_EQ(GetOrdProp(f.get(), "KeyPreview"), 1);
  EXPECT_EQ(GetEnumProp(f.get(), "Position"), "poScreenCenter");
  EXPECT_EQ(f->Font().Height(), -13);
}

TEST(QVForm, AnEnglishInterfaceGivesFontsTahomaWithTheGBCharacterSet) {
  UiEnv env(65001);
  env.Configure(dtClient, "437");
  std::unique_ptr<TfrmProbe> f(CreateForm<TfrmProbe>());
  EXPECT_EQ(f->label->Font().Name(), "Tahoma");
  EXPECT_EQ(f->label->Font().Charset(), 134);
  EXPECT_EQ(f->edit->Font().Name(), "Tahoma");
  EXPECT_FALSE(IsPublishedProp(f->bevel, "Font"));  // a bevel has no font to change
}

// Packs below the client installation's language folder.
void WritePack(UiEnv& env, const std::string& lang, const std::string& name, const std::string& body) {
  std::string dir = env.ClientDir() + "MultiLanguage/" + lang + "/";
  env.CreateDirs(dir);
  WriteFile(dir + name + ".Lng", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + name + ">" + body + "</" + name + ">");
}

TEST(QVForm, PacksOfTheClassChainApplyFromTheBaseClassOn) {
  UiEnv env(65001);
  env.Configure(dtClient, "936");
  {
    // A pack for the base class only reaches every derived form.
    WritePack(env, "CHS", "TQVForm", "<Label1 Caption=\"from the base\"/><Edit1 Hint=\"base hint\"/>");
    std::unique_ptr<TfrmProbe> f(CreateForm<TfrmProbe>());
    f->Show();
    EXPECT_EQ(f->label->Caption(), "from the base");
    EXPECT_FALSE(f->LangController->Active());  // the last name's pack (TfrmProbe) is missing
  }
  WritePack(env, "CHS", "TfrmProbe", "<Label1 Caption=\"from the form\"/>");
  std::unique_ptr<TfrmProbe> f(CreateForm<TfrmProbe>());
  f->Show();
  EXPECT_EQ(f->label->Caption(), "from the form");  // the class's own pack comes last
  EXPECT_EQ(f->edit->Hint(), "base hint");
  EXPECT_TRUE(f->LangController->Active());

  // The derived variant leaves the base form's pack out.
  f->edit->SetHint("");
  f->label->SetCaption("design");
  f->LoadDerivedLangPackages(f.get(), true);
  EXPECT_EQ(f->label->Caption(), "from the form");
  EXPECT_EQ(f->edit->Hint(), "");
  // Without ancestors only the object's own class.
  f->LoadLangPackages(f.get(), false);
  EXPECT_EQ(f->edit->Hint(), "");
}

TEST(QVForm, NoPacksLeaveTheDesignTexts) {
  UiEnv env(65001);
  env.Configure(dtClient, "936");
  std::unique_ptr<TfrmProbe> f(CreateForm<TfrmProbe>());
  f->Show();
  EXPECT_EQ(f->label->Caption(), "design");
}

TEST(QVForm, MessagesFromPacksOrTheirDefault) {
  UiEnv env(65001);
  env.Configure(dtClient, "950");
  WritePack(env, "CHT", "TfrmProbe", "<Hello Msg=\"你好\"/><Empty Msg=\"\"/><NoMsg/>");
  std::unique_ptr<TfrmProbe> f(CreateForm<TfrmProbe>());
  struct Case {
    const char* pack;
    const char* msg;
    bool convert;
    const char* want;
  } cases[] = {
      {"TfrmProbe", "Hello", false, "你好"},
      {"TfrmProbe", "Empty", false, ""},
      {"TfrmProbe", "NoMsg", false, "会计凭证"},
      {"TfrmProbe", "Missing", true, "會計憑證"},  // the default, converted to the interface
      {"TNoSuchPack", "Hello", false, "会计凭证"},
  };
  for (const Case& c : cases) {
    std::string msg = "old";
    f->GetLangMsg(c.pack, c.msg, msg, c.convert, "会计凭证");
    EXPECT_EQ(msg, c.want) << c.pack << " " << c.msg;
  }
}

}  // namespace
}  // namespace test
}  // namespace helmsor
