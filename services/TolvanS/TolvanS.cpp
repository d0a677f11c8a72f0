// Method dispatch of the Tolvan substitute and the library's export.
#include "TolvanS.h"

#include "ServiceExport.h"
#include "helmsor/Exceptions.h"
#include "platform/os/Host.h"
#include "platform/values/Text.h"

namespace helmsor::tolvan {

namespace {

// Element i of a function's argument array as text; a missing one raises.
std::string Arg(const std::string& function, const Variant& args, int i) {
  // The index counts from 0: one element has high bound 0, so i = 0 passes and i = 1 raises "needs
  // 2 argument(s)".
  if (!args.IsArray() || args.HighBound() < i)
    throw Exception(std::string(kProgID) + ": function \"" + function + "\" needs " + std::to_string(i + 1) +
                    " argument(s)");
  return args[i].AsString();
}

Variant GetTolvan(const std::string& function, const Variant& args, const Variant& context) {
  // A missing context or element becomes "" instead of raising, unlike the function's own
  // arguments.
  std::string company = context.IsArray() && context.HighBound() >= 0 ? context[0].AsString() : std::string();
  std::string database = context.IsArray() && context.HighBound() >= 1 ? context[1].AsString() : std::string();
  // Only the statement is read; the second element, the field, has no effect here.
  if (SameText(function, "SimpleSQL")) return RunSimpleSQL(Arg(function, args, 0), database);
  if (SameText(function, "GetUDFTimes")) return Variant(ReadUDFTimes(company, Arg(function, args, 0)));
  if (SameText(function, "DoUpdateUDFFields")) {
    // Called for its exception alone; the text is dropped.
    Arg(function, args, 0);  // the run identifier must be there
    return Variant(true);
  }
  throw Exception(std::string(kProgID) + ": unknown function \"" + function + "\" of GetTolvan");
}

// Sets a minimum, so extra arguments pass. It must run before args is indexed, because the
// vector's operator[] does not check bounds.
void NeedArgs(const std::string& method, const std::vector<Variant>& args, size_t n) {
  if (args.size() < n)
    throw Exception(std::string(kProgID) + ": method \"" + method + "\" needs " + std::to_string(n) + " argument(s)");
}

}  // namespace

Variant TolvanServer::Invoke(const std::string& method, std::vector<Variant>& args) {
  if (SameText(method, "GetSysInfo")) {
    NeedArgs(method, args, 1);
    return ReadSysInfo(args[0].AsString());
  }
  if (SameText(method, "GetTolvan")) {
    NeedArgs(method, args, 3);
    return GetTolvan(args[0].AsString(), args[1], args[2]);
  }
  // Does not return, so no value is needed after it.
  services::UnknownMethod(kProgID, method);
}

}  // namespace helmsor::tolvan

HELMSOR_SERVICE_EXPORT(helmsor::tolvan::TolvanServer, helmsor::tolvan::kProgID)
// Its framework code (configuration, database) uses the Env of the host of
// the library that loads it.
HELMSOR_SET_HOST_HOOKS_EXPORT()
