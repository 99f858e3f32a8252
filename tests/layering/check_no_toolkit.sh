#!/usr/bin/env bash
# Fails when a library that must stay toolkit-free needs the desktop toolkit.
# Usage: check_no_toolkit.sh <list>...   (one list per library, written by CMake:
# "archive <static library>" and "link <anything else linked>" lines for its link closure)
set -uo pipefail

status=0
declare -A verdicts  # archive -> what it needs ("" when nothing), so each is read once
for list in "$@"; do
    library=$(basename "$list" .txt)
    if [[ ! -s $list ]]; then
        echo "$library: no link list at $list"
        status=1
        continue
    fi
    while read -r kind item; do
        case $kind in
            archive)
                if [[ ! -f $item ]]; then
                    echo "$library: $item is not built"
                    status=1
                    continue
                fi
                if [[ ! -v verdicts[$item] ]]; then
                    verdicts[$item]=$(nm -u -P "$item" | awk '{print $1}' |
                        grep -E '^(gtk|gdk|webkit)_' | sort -u | tr '\n' ' ')
                fi
                symbols=${verdicts[$item]}
                if [[ -n $symbols ]]; then
                    echo "$library: $(basename "$item") needs $symbols"
                    status=1
                fi
                ;;
            link)
                if grep -qiE 'gtk|gdk|x11|webkit' <<<"$item"; then
                    echo "$library: links $item"
                    status=1
                fi
                ;;
        esac
    done <"$list"
done
if [[ $status -eq 0 ]]; then
    echo "$# libraries, none needs the desktop toolkit"
fi
exit $status
