// TParam: the value a query binds at one parameter position.
#include "db/QvADO.h"

namespace helmsor {

void TParam::SetAsInteger(int64_t v) { value_ = Variant(v); }

void TParam::SetAsFloat(double v) { value_ = Variant(v); }
void TParam::SetAsDateTime(double v) { value_ = Variant::Date(v); }
void TParam::Clear() { value_.SetNull(); }

}  // namespace helmsor
