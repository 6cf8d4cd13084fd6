#!/usr/bin/env python3
"""Instructions per call of named functions, counted by callgrind: a figure the machine's load
does not move. Usage: callgrind.py PROGRAM FILTER FUNCTION... ; prints one JSON object."""
import json
import re
import subprocess
import sys
import tempfile


def main():
    program, bench_filter, functions = sys.argv[1], sys.argv[2], sys.argv[3:]
    with tempfile.NamedTemporaryFile(prefix="callgrind-") as out:
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out.name}",
                        program, f"--benchmark_filter={bench_filter}",
                        "--benchmark_min_time=0.01"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        tree = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--tree=caller",
                               "--threshold=100", out.name],
                              check=True, capture_output=True, text=True).stdout
    results = {}
    for function in functions:
        instructions = calls = 0
        # Caller lines: "  1,234 (1.0%)  < ???:caller (55x) [...]" above "  *  ???:function".
        block = []
        for line in tree.splitlines():
            if not line.strip():
                block = []
                continue
            block.append(line)
            if re.search(r"\*\s+\S*" + re.escape(function) + r"\(", line):
                for caller in block[:-1]:
                    match = re.match(r"\s*([\d,]+) .*<.*\((\d+)x\)", caller)
                    if match:
                        instructions += int(match[1].replace(",", ""))
                        calls += int(match[2])
        if calls:
            results[function] = {"instructions_per_call": instructions / calls, "calls": calls}
    json.dump(results, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
