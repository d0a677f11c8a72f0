#!/usr/bin/env python3
"""The loop a user would write instead of the job: Python's sqlite3 module
running the hand-written program's statements for every voucher.

    peer.py FILE STATEMENTS.json --sync FULL|OFF [--commit-interval K]

STATEMENTS.json (written by vchx_bench) holds the statements and the unlink
statement's index for every source type. Each voucher is one transaction,
or with K above 1 one savepoint inside a transaction of K vouchers. Prints
"selected=N committed=M".
"""
import json
import sqlite3
import sys


def main(argv):
    if len(argv) < 5 or argv[3] != "--sync":
        sys.exit("usage: peer.py FILE STATEMENTS.json --sync FULL|OFF [--commit-interval K]")
    sync = argv[4]
    k = int(argv[6]) if len(argv) > 6 and argv[5] == "--commit-interval" else 1
    with open(argv[2], encoding="utf-8") as f:
        st = json.load(f)
    con = sqlite3.connect(argv[1], isolation_level=None)
    con.execute("PRAGMA journal_mode=WAL")
    con.execute("PRAGMA synchronous=" + ("OFF" if sync == "OFF" else "FULL"))
    cur = con.execute(st["selection"])
    names = [d[0] for d in cur.description]
    c1, c2, c4, c5, c15 = (names.index(n) for n in ("TA001", "TA002", "TA004", "TA005", "TA015"))
    rows = [(r[c1], r[c2], r[c4], r[c5], st["unlinkFor"][r[c15]]) for r in cur]
    grouped = k > 1
    in_group = 0
    committed = 0
    for ta001, ta002, ta004, ta005, unlink in rows:
        if not grouped or in_group == 0:
            con.execute("BEGIN IMMEDIATE")
        if grouped:
            con.execute("SAVEPOINT V")
        if con.execute(st["headerGenerated"], (ta001, ta002)).fetchone() is None:
            if grouped:
                con.execute("ROLLBACK TO SAVEPOINT V")
                con.execute("RELEASE SAVEPOINT V")
            else:
                con.execute("ROLLBACK")
        else:
            if st["void"]:
                con.execute(st["voidVoucher"], (ta004, ta005))
            else:
                con.execute(st["deleteVoucher"], (ta004, ta005))
                con.execute(st["deleteLines"], (ta004, ta005))
            con.execute(st["resetHeader"], (ta001, ta002))
            con.execute(st["unlink"][unlink], (ta004, ta005))
            con.execute("RELEASE SAVEPOINT V" if grouped else "COMMIT")
            committed += 1
        if grouped:
            in_group += 1
            if in_group == k:
                con.execute("COMMIT")
                in_group = 0
    if in_group:
        con.execute("COMMIT")
    con.close()
    print("selected=%d committed=%d" % (len(rows), committed))


if __name__ == "__main__":
    main(sys.argv)
