#!/usr/bin/env bash
# Several lumivex-cli processes write one machine at once for a while; afterwards every write a
# process was told succeeded must be in the registry.
#
#   bench/stress_writers.sh [--processes N (2-4)] [--seconds S] [--machine DIR]
#
# Each process loops "reg add" of its own values, half to HKCU, half to HKLM, and now and then
# makes a restore point. Prints the acknowledged, found and lost counts; exits 1 on any loss.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${LUMIVEX_CLI:-$root/build/apps/lumivex-cli/lumivex-cli}
processes=3
seconds=60
machine=
while [ $# -gt 0 ]; do
    case $1 in
    --processes) processes=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --machine) machine=$2; shift 2 ;;
    *) echo "usage: $0 [--processes N] [--seconds S] [--machine DIR]" >&2; exit 2 ;;
    esac
done
work=$(mktemp -d /tmp/lumivex-stress.XXXXXX)
trap 'rm -rf "$work"' EXIT
if [ -z "$machine" ]; then
    machine=$work/machine
    "$cli" machine create "$machine" >/dev/null
fi

writer() {
    local id=$1 n=0 points=0 end=$((SECONDS + seconds))
    while [ $SECONDS -lt $end ]; do
        n=$((n + 1))
        local root=HKCU
        [ $((n % 2)) -eq 0 ] && root=HKLM
        local name="p$id-$n"
        if out=$("$cli" --machine "$machine" reg add "$root\\Software\\Stress" /v "$name" /d "$n" /f 2>>"$work/err.$id") &&
            [[ $out == *"completed successfully"* ]]; then
            echo "$root $name" >>"$work/ack.$id"
        else
            echo "$root $name" >>"$work/refused.$id"
        fi
        if [ $((n % 25)) -eq 0 ]; then
            if "$cli" --machine "$machine" restore-point create "stress $id-$n" >/dev/null 2>>"$work/err.$id"; then
                points=$((points + 1))
            fi
        fi
    done
    echo "$points" >"$work/points.$id"
}

start=$SECONDS
for id in $(seq 1 "$processes"); do
    writer "$id" &
done
wait
elapsed=$((SECONDS - start))

found=$work/found
{
    "$cli" --machine "$machine" reg query 'HKCU\Software\Stress' | awk '/REG_SZ/ {print "HKCU", $1}'
    "$cli" --machine "$machine" reg query 'HKLM\Software\Stress' | awk '/REG_SZ/ {print "HKLM", $1}'
} | sort >"$found"
{ cat "$work"/ack.* 2>/dev/null || true; } | sort >"$work/acked"
acked=$(wc -l <"$work/acked")
refused=$({ cat "$work"/refused.* 2>/dev/null || true; } | wc -l)
present=$(comm -12 "$work/acked" "$found" | wc -l)
lost=$((acked - present))
points=$(cat "$work"/points.* | awk '{s += $1} END {print s + 0}')
listed=$("$cli" --machine "$machine" restore-point list | wc -l)
echo "processes: $processes, seconds: $elapsed"
echo "reg add acknowledged: $acked, found afterwards: $present, lost: $lost, refused (non-zero exit): $refused"
echo "restore points acknowledged: $points, listed afterwards: $listed"
echo "adds per second, all processes: $(awk -v n=$((acked + refused)) -v t="$elapsed" 'BEGIN {printf "%.1f", n / t}')"
if [ "$lost" -ne 0 ] || [ "$listed" -lt "$points" ]; then
    comm -23 "$work/acked" "$found" | head -20
    exit 1
fi
