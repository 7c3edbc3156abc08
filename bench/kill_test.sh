#!/usr/bin/env bash
# Kills lumivex-cli at random moments of "reg add", "fix" and "restore-point create" on a demo
# machine (SIGKILL, and SIGINT now and then); after every kill the machine must open, every hive
# must load, and every value a "reg add" reported as added must be there.
#
#   bench/kill_test.sh [--kills N] [--machine DIR] [--scale N]
#
# Prints per command how many runs were killed mid-way, how many finished first, the checks
# that failed, and what killed processes left behind that the next open did not remove.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${LUMIVEX_CLI:-$root/build/apps/lumivex-cli/lumivex-cli}
kills=100
machine=
scale=1
while [ $# -gt 0 ]; do
    case $1 in
    --kills) kills=$2; shift 2 ;;
    --machine) machine=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    *) echo "usage: $0 [--kills N] [--machine DIR] [--scale N]" >&2; exit 2 ;;
    esac
done
work=$(mktemp -d /tmp/lumivex-kill.XXXXXX)
trap 'rm -rf "$work"' EXIT
if [ -z "$machine" ]; then
    machine=$work/machine
    "$cli" machine create "$machine" --scale "$scale" >/dev/null
fi
# How long each command runs on this machine, to kill it somewhere inside that time.
ms() { date +%s%3N; }
t0=$(ms); "$cli" --machine "$machine" reg add 'HKCU\Software\KillTest' /v probe /d 0 /f >/dev/null; t1=$(ms)
"$cli" --machine "$machine" restore-point create probe >/dev/null; t2=$(ms)
"$cli" --machine "$machine" scan --no-pause >/dev/null 2>&1 || true; t3=$(ms)
declare -A span=([add]=$((3 * (t1 - t0))) [point]=$((3 * (t2 - t1) / 2)) [fix]=$((2 * (t3 - t2))))
echo "runs without a kill: reg add ${span[add]} ms, restore-point create ${span[point]} ms, scan $((t3 - t2)) ms"

declare -A killed=() finished=()
failures=0
acked=0
left_tmp=0
left_partial=0
for i in $(seq 1 "$kills"); do
    kind=$(shuf -n1 -e add add point fix)
    case $kind in
    add) args=(reg add 'HKCU\Software\KillTest' /v "v$i" /d "$i" /f) ;;
    point) args=(restore-point create "kill $i") ;;
    fix) args=(fix --yes --no-pause) ;;
    esac
    signal=KILL
    [ $((RANDOM % 5)) -eq 0 ] && signal=INT
    "$cli" --machine "$machine" "${args[@]}" >"$work/out" 2>"$work/err" &
    pid=$!
    delay=$((RANDOM % (span[$kind] + 1)))
    sleep "$(printf '0.%03d' "$delay")" 2>/dev/null || sleep "$((delay / 1000))"
    kill -s "$signal" "$pid" 2>/dev/null || true
    status=0
    wait "$pid" 2>/dev/null || status=$?
    # Killed: 137 (SIGKILL); 130 is our own exit after SIGINT, having written what it held.
    if [ "$status" -eq 137 ] || [ "$status" -eq 130 ]; then
        killed[$kind]=$((${killed[$kind]:-0} + 1))
    else
        finished[$kind]=$((${finished[$kind]:-0} + 1))
    fi
    left_tmp=$((left_tmp + $(find "$machine" -maxdepth 1 -name '.*.reg.*.tmp' | wc -l)))
    left_partial=$((left_partial + $(find "$machine/.lumivex/restore" -maxdepth 1 -name '.partial-*' 2>/dev/null | wc -l)))
    if [ "$kind" = fix ]; then
        # The registry backups bring the deleted entries back, so later fixes have work again;
        # a backup a kill cut short came before any deletion and may fail to restore.
        "$cli" --machine "$machine" backup list 2>/dev/null | cut -f1 | grep -i '\.bck$' |
            while read -r file; do
                if "$cli" --machine "$machine" backup restore "$file" >/dev/null 2>&1; then
                    echo restored >>"$work/restores"
                else
                    echo failed >>"$work/restores"
                    "$cli" --machine "$machine" backup delete "$file" >/dev/null 2>&1 || true
                fi
            done || true
    fi
    if [ "$kind" = add ] && grep -q "completed successfully" "$work/out"; then
        echo "v$i" >>"$work/acked"
        acked=$((acked + 1))
    fi
    # The machine opens (every hive loads) and holds every acknowledged value.
    if ! "$cli" --machine "$machine" reg query 'HKCU\Software\KillTest' >"$work/query" 2>"$work/qerr"; then
        echo "kill $i ($kind, $signal): the machine does not open: $(head -c 300 "$work/qerr")"
        failures=$((failures + 1))
        continue
    fi
    for hive in system.reg user.reg userdef.reg; do
        head -c 23 "$machine/$hive" | grep -q "WINE REGISTRY Version 2" ||
            { echo "kill $i: $hive damaged"; failures=$((failures + 1)); }
    done
    if [ -f "$work/acked" ]; then
        while read -r name; do
            grep -q "^    $name    REG_SZ" "$work/query" ||
                { echo "kill $i ($kind, $signal): acknowledged $name lost"; failures=$((failures + 1)); }
        done <"$work/acked"
    fi
done
leftovers=$(find "$machine" -maxdepth 1 -name '.*.reg.*.tmp' | wc -l)
partial=$(find "$machine/.lumivex/restore" -maxdepth 1 -name '.partial-*' 2>/dev/null | wc -l)
points=$("$cli" --machine "$machine" restore-point list | wc -l)
echo "kills: $kills"
for kind in add point fix; do
    echo "  $kind: killed mid-way ${killed[$kind]:-0}, ended before the signal ${finished[$kind]:-0}"
done
echo "reg add acknowledged: $acked (all checked after every later kill)"
echo "restore points listed: $points"
count() { awk -v w="$1" '$0 == w {n++} END {print n + 0}' "$work/restores" 2>/dev/null || echo 0; }
echo "registry backups restored after fix runs: $(count restored), not restorable (cut short): $(count failed)"
echo "left by the kills, removed by the next open: temporary hive files $left_tmp, partial restore points $left_partial"
echo "left behind after the last open: temporary hive files $leftovers, partial restore points $partial"
echo "failed checks: $failures"
[ "$failures" -eq 0 ]
