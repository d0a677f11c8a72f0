/*
 * Shows the progress of a job in a small window with a gauge, a label and a caption worded by the
 * kind of job. The constructor lays out the controls, StartProgress picks the texts, resets the
 * gauge and shows the window, and StepProgress advances by one. An optional painter is told of the
 * start, the steps and the end, so StartProgress has to come before the steps.
 */
#include "ui/StatusForm.h"

#include "platform/components/Dialogs.h"
#include "platform/os/EnvDefaults.h"
#include "platform/values/Text.h"
#include "platform/components/TypInfo.h"

namespace helmsor {

namespace {

struct KindTexts {
  const char* kind;
  const char* captionMsg;
  const char* caption;  // UTF-8 defaults
  const char* labelMsg;
  const char* label;
};

// The first entry also supplies the texts the constructor puts in place before a job starts.
constexpr KindTexts kKinds[] = {
    {"B", "CaptionB", "批处理进度显示", "LblB", "批处理处理进度"},
    {"R", "CaptionR", "报表作业进度显示", "LblR", "报表作业处理进度"},
    {"T", "CaptionT", "审核作业进度显示", "LblT", "审核作业处理进度"},
};
// Used when no kind matches; StartProgress recognises it by its address.
constexpr KindTexts kOther = {"", "CaptionO", "作业进度显示", "LblO", "作业处理进度"};

// A width or height of 0 leaves that size as it is, as for Label1.
void Place(TControl* c, int left, int top, int width, int height) {
  SetOrdProp(c, "Left", left);
  SetOrdProp(c, "Top", top);
  if (width > 0) SetOrdProp(c, "Width", width);
  if (height > 0) SetOrdProp(c, "Height", height);
}

}  // namespace

HS_CLASS_TABLE(TfrmStatus, TQVForm)

TfrmStatus::TfrmStatus(TComponent* owner, ProgressPainter* painter)
    : TQVForm(owner, "frmStatus"), painter_(painter != nullptr ? painter : HostProgressPainter()) {
  const std::string song = FromUtf8("宋体");
  SetCaption(FromUtf8(kKinds[0].caption));
  SetOrdProp(this, "BorderStyle", 1);  // bsSingle
  SetOrdProp(this, "BorderIcons", 1);  // [biSystemMenu]
  SetOrdProp(this, "ClientWidth", 424);
  SetOrdProp(this, "ClientHeight", 55);
  Font().SetHeight(-11);
  Font().SetName(song);

  Bevel1 = new TBevel(this, "Bevel1");
  Place(Bevel1, 10, 10, 405, 37);
  StatusBar = new TGauge(this, "StatusBar");
  Place(StatusBar, 17, 22, 389, 18);
  SetOrdProp(StatusBar, "BackColor", clWindow);
  SetOrdProp(StatusBar, "ForeColor", clBlue);
  StatusBar->Font().SetHeight(-13);
  StatusBar->Font().SetName(song);
  StatusBar->Font().SetColor(clBlue);
  StatusBar->SetProgress(0);
  Label1 = new TLabel(this, "Label1");
  Place(Label1, 17, 3, 0, 0);
  Label1->SetCaption(FromUtf8(kKinds[0].label));
  Label1->Font().SetHeight(-13);
  Label1->Font().SetName(song);
}

TfrmStatus::~TfrmStatus() {
  // The painter is not deleted here, so it must outlive the form.
  if (Shown() && painter_ != nullptr) painter_->Finish();
}

void TfrmStatus::StartProgress(const std::string& kind, const std::string& text, int64_t minValue,
                               int64_t maxValue) {
  // Stays on kOther unless an entry matches; kind is compared in upper case, so "b" selects "B".
  const KindTexts* k = &kOther;
  for (const KindTexts& t : kKinds)
    if (UpperCase(kind) == t.kind) k = &t;
  std::string caption, label;
  // Asked for without conversion, because pack texts and defaults are converted together further
  // down; converting here would recode the defaults twice.
  GetLangMsg("TfrmStatus", k->captionMsg, caption, false, FromUtf8(k->caption));
  GetLangMsg("TfrmStatus", k->labelMsg, label, false, FromUtf8(k->label));
  if (k == &kOther) {
    // An unlisted kind is put in front of the general texts, so "X" gives a caption that begins
    // with X.
    caption = kind + caption;
    label = kind + label;
  }
  label += "-[" + text + "]";
  SetCaption(caption);
  Label1->SetCaption(label);
  StatusBar->SetMinValue(minValue);
  StatusBar->SetMaxValue(maxValue);
  StatusBar->SetProgress(0);
  // The whole-window conversion runs once: a later start converts its own texts.
  if (FConverted) {
    QvConverter->ConvertWindowCaption(this);
    Label1->SetCaption(QvConverter->ConvertUIValue(Variant(label)).AsString());
  }
  // Must follow the block above: it sets FConverted, and running it first would convert the texts
  // of the first start twice.
  ConvertTexts();
  Show();
  // The texts are read back from the controls because the local caption and label are still
  // unconverted.
  if (painter_ != nullptr) painter_->Start(Caption(), Label1->Caption(), minValue, maxValue);
}

void TfrmStatus::StepProgress() {
  StatusBar->AddProgress(1);
  // The painter first: a run without one (no window) does not look the form's
  // visibility up by name on every row.
  if (painter_ != nullptr && Shown()) painter_->Step(StatusBar->Progress());
}

}  // namespace helmsor
