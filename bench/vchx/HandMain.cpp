// vchx_hand: the hand-written limit and the set-based floor, as a program of
// its own so that its time and memory are measured like the job's.
//
//   vchx_hand sqlite FILE     --mode void|delete [--sync FULL|OFF] [--set-based]
//   vchx_hand pg CONNINFO SCHEMA --mode void|delete [--set-based]
//
// Prints "selected=N committed=M" and exits 0, or names the failure and exits 1.
#include <iostream>
#include <string>
#include <vector>

#include "Hand.h"
#include "Sqlite.h"

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  try {
    if (a.size() < 2 || (a[0] != "sqlite" && a[0] != "pg")) throw vchx::BenchError("usage: see the header of HandMain.cpp");
    bool pg = a[0] == "pg";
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
      } else if (a[i] == "--set-based") {
        o.setBased = true;
      } else {
        throw vchx::BenchError("unexpected argument '" + a[i] + "'");
      }
    }
    vchx::HandResult r = pg ? vchx::RunHandPg(a[1], a[2], o) : vchx::RunHandSqlite(a[1], o);
    std::cout << "selected=" << r.selected << " committed=" << r.committed << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "vchx_hand: " << e.what() << "\n";
    return 1;
  }
}
