#include "ui/StatusForm.h"

#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"

namespace helmsor {

namespace {

struct KindTexts {
  const char* kind;
  const char* caption;  // UTF-8 defaults
  const char* label;
};

constexpr KindTexts kKinds[] = {
    {"B", "批处理进度显示", "批处理处理进度"},
    {"R", "报表作业进度显示", "报表作业处理进度"},
    {"T", "审核作业进度显示", "审核作业处理进度"},
};
constexpr KindTexts kOther = {"", "作业进度显示", "作业处理进度"};

}  // namespace

TfrmStatus::TfrmStatus(ProgressPainter* painter)
    : painter_(painter != nullptr ? painter : HostProgressPainter()) {
  caption_ = FromUtf8(kKinds[0].caption);
  label_ = FromUtf8(kKinds[0].label);
}

TfrmStatus::~TfrmStatus() {
  if (shown_ && painter_ != nullptr) painter_->Finish();
}

void TfrmStatus::StartProgress(const std::string& kind, const std::string& text, int64_t minValue,
                               int64_t maxValue) {
  const KindTexts* k = &kOther;
  for (const KindTexts& t : kKinds)
    if (UpperCase(kind) == t.kind) k = &t;
  caption_ = FromUtf8(k->caption);
  label_ = FromUtf8(k->label);
  if (k == &kOther) {
    caption_ = kind + caption_;
    label_ = kind + label_;
  }
  label_ += "-[" + text + "]";
  min_ = minValue;
  max_ = maxValue;
  progress_ = 0;
  shown_ = true;
  if (painter_ != nullptr) painter_->Start(caption_, label_, min_, max_);
}

void TfrmStatus::StepProgress() {
  if (progress_ < max_) ++progress_;
  if (shown_ && painter_ != nullptr) painter_->Step(progress_);
}

}  // namespace helmsor
