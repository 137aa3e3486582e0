#!/usr/bin/env bash
# The price of the same physics: each of Bullet's classic workloads timed with the program's maths
# and with the C library's, the two runs alternating, on one core. Prints per workload the median
# milliseconds a tick with each, their ratio, and the ratio's spread over the runs.
#   workload_price.sh BUILD [RUNS]   (default 5)
set -euo pipefail
build=$1
runs=${2:-5}
ours=$build/zovore1_workload_time
theirs=$build/zovore1_workload_time_c_maths
# Both on the core this script was given first, so that neither runs where the other ran faster.
core=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
echo "| workload | our maths, ms a tick | the C library's, ms a tick | ratio | spread |"
echo "|---|---:|---:|---:|---:|"
for workload in pyramid ragdolls mesh machines; do
    for _ in $(seq "$runs"); do
        a=$(taskset -c "$core" "$ours" "$workload")
        b=$(taskset -c "$core" "$theirs" "$workload")
        echo "$a $b"
    done | awk -v name="$workload" '
        function median(v, n,   i, j, t) {
            for (i = 1; i <= n; i++)
                for (j = i + 1; j <= n; j++)
                    if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
            return v[int((n + 1) / 2)]
        }
        { n++; a[n] = $1; b[n] = $2; r[n] = $1 / $2 }
        END {
            low = r[1]; high = r[1]
            for (i = 2; i <= n; i++) { if (r[i] < low) low = r[i]; if (r[i] > high) high = r[i] }
            printf "| %s | %.4f | %.4f | %.3f | %.3f–%.3f |\n", name, median(a, n), median(b, n),
                median(r, n), low, high
        }'
done
