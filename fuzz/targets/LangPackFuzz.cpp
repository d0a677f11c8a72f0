// Language packs: any bytes either parse or are refused with a reason, and a
// parsed pack applied to a window of every kind of component never raises,
// whatever property paths and values its attributes hold.
#include <cstdint>
#include <string>

#include "../FuzzCheck.h"
#include "lang/LangCommon.h"
#include "platform/components/ComCtrls.h"
#include "platform/components/Forms.h"
#include "platform/components/Grids.h"
#include "platform/components/ListControls.h"
#include "platform/components/Menus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace helmsor;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  for (auto doc : {XmlDocument::LoadBytes(bytes), XmlDocument::LoadText(bytes)}) {
    if (doc->ParseErrorCode() != 0) {
      FUZZ_CHECK(!doc->DocumentElement() && !doc->ParseErrorReason().empty());
      continue;
    }
    FUZZ_CHECK(doc->DocumentElement());
    TForm form(nullptr, "frmMain");
    auto* combo = new TComboBox(&form, "cbKind");
    combo->Items().SetText("a\nb");
    combo->SetItemIndex(1);
    new TLabel(&form, "Label1");
    new TMemo(&form, "mmNote");
    auto* list = new TListView(&form, "lvRows");
    list->Columns().Add();
    list->Items().Add()->SubItems().Add("x");
    auto* tree = new TTreeView(&form, "tvTree");
    tree->Items().AddChild(tree->Items().Add("r"), "c");
    new TStringGrid(&form, "sgCells");
    (new TDBGrid(&form, "dbgRows"))->Columns().Add();
    new TStatusBar(&form, "sbPanels");
    new TSpeedButton(&form, "sbOK");
    new TPopupMenu(&form, "pmMenu");
    TLangReader reader(doc);
    reader.ReadComponent(&form);
    FUZZ_CHECK(combo->ItemIndex() == 1);
  }
  return 0;
}
