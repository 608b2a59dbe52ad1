#!/usr/bin/env bash
# --list-presets: the browser's list with the numbers MIDI program changes select, from the folder
# --preset-dir names or, without it, the editor's folder under ~/.config.
#   preset_list_test.sh RENDERER
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh" "$1"

preset='<Parameters><PARAM id="bass" value="2.5"/></Parameters>'
mkdir -p presets/Live presets/.trash
for name in "Lead 10" "lead 2" "Live/Amp" ".trash/Old" ".Lead_temp1"; do
    printf '%s' "$preset" >"presets/$name.tbxpreset"
done
printf 'not a preset' >presets/Broken.tbxpreset
printf '%s' "$preset" >presets/notes.txt

"$renderer" --list-presets --preset-dir presets >list.txt 2>stderr.txt
status=$?
check "--list-presets succeeds quietly" test "$status" -eq 0 -a ! -s stderr.txt
check "factory presets 0 to 6, then user presets by group and name, bad files marked" python3 - <<'PY'
lines = open('list.txt').read().splitlines()
assert lines[0] == '# number\tkind\tgroup\tname\tproblem', lines[0]
rows = [line.split('\t') for line in lines[1:]]
assert all(len(row) == 5 for row in rows), rows
assert [row[0] for row in rows] == [str(n) for n in range(len(rows))], rows
factory = ['Factory Init', 'Crunch Classic', 'High Gain Lead', 'Brown Sound', 'Feedback Madness', 'Node Chaos',
           'Plexi-like']
assert [(row[1], row[2], row[3], row[4]) for row in rows[:7]] == [('factory', '', name, '') for name in factory], rows
user = [(row[1], row[2], row[3]) for row in rows[7:]]
assert user == [('user', '', 'Broken'), ('user', '', 'lead 2'), ('user', '', 'Lead 10'), ('user', 'Live', 'Amp')], user
assert rows[7][4].startswith('not XML: '), rows[7]
assert all(row[4] == '' for row in rows[8:]), rows
PY

# Without --preset-dir: the folder the editor uses, under the configuration folder. A missing
# folder lists the factory presets and is not created.
mkdir -p home/.config/Tubolix/Presets
printf '%s' "$preset" >home/.config/Tubolix/Presets/Home.tbxpreset
HOME="$work/home" "$renderer" --list-presets >home.txt 2>/dev/null
check "the editor's folder under ~/.config is listed" \
    test "$(tail -n 1 home.txt)" = "$(printf '7\tuser\t\tHome\t')"
HOME="$work/empty" "$renderer" --list-presets >empty.txt 2>/dev/null
check "a missing folder lists the seven factory presets" test "$(wc -l <empty.txt)" -eq 8
check "a missing folder is not created" test ! -e empty

"$renderer" --list-presets --preset-dir >/dev/null 2>missing.txt
check "--preset-dir without a folder is a usage error" test $? -eq 2 -a -s missing.txt

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
