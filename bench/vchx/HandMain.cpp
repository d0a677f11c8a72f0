// vchx_hand and vchx_hand_pg: the hand-written limit and the set-based floor,
// as programs of their own so that their time and memory are measured like
// the job's.
//
//   vchx_hand sqlite FILE           --mode void|delete [--sync FULL|OFF] [--source S] [--set-based]
//                                   [--commit-interval K]
//   vchx_hand_pg pg CONNINFO SCHEMA --mode void|delete [--source S] [--set-based]
//                                   [--commit-interval K]
//
// Prints "selected=N committed=M" and exits 0, or names the failure and exits 1.
#include <iostream>
#include <string>
#include <vector>

#include "Hand.h"
#include "Shape.h"
#include "Sqlite.h"

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  try {
#ifdef VCHX_HAND_PG
    const bool pg = true;
#else
    const bool pg = false;
#endif
    if (a.size() < 2 || a[0] != (pg ? "pg" : "sqlite")) throw vchx::BenchError("usage: see the header of HandMain.cpp");
    size_t first = pg ? 3 : 2;
    if (a.size() < first) throw vchx::BenchError("pg needs CONNINFO and SCHEMA");
    vchx::HandOptions o;
    o.audit = {"BENCH", "BENCH", vchx::AuditStamp()};
    for (size_t i = first; i < a.size(); ++i) {
      if (a[i] == "--mode" && i + 1 < a.size()) {
        std::string m = a[++i];
        if (m != "void" && m != "delete") throw vchx::BenchError("--mode wants void or delete");
        o.voidMode = m == "void";
      } else if (a[i] == "--sync" && i + 1 < a.size()) {
        o.synchronous = a[++i];
        if (o.synchronous != "FULL" && o.synchronous != "OFF") throw vchx::BenchError("--sync wants FULL or OFF");
      } else if (a[i] == "--source" && i + 1 < a.size()) {
        o.sourceType = std::stoi(a[++i]);
        vchx::SourceFilter(o.sourceType);  // refuses a type outside 0-6
      } else if (a[i] == "--commit-interval" && i + 1 < a.size()) {
        o.commitInterval = std::stoi(a[++i]);
        if (o.commitInterval < 1) throw vchx::BenchError("--commit-interval wants at least 1");
      } else if (a[i] == "--set-based") {
        o.setBased = true;
      } else {
        throw vchx::BenchError("unexpected argument '" + a[i] + "'");
      }
    }
#ifdef VCHX_HAND_PG
    vchx::HandResult r = vchx::RunHandPg(a[1], a[2], o);
#else
    vchx::HandResult r = vchx::RunHandSqlite(a[1], o);
#endif
    std::cout << "selected=" << r.selected << " committed=" << r.committed << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "vchx_hand: " << e.what() << "\n";
    return 1;
  }
}
