#!/usr/bin/env bash
# The piped runs of the README and of the manual page, run as printed against the built program,
# twice each, in a fresh directory that holds what a reader has: the sample files, in examples/
# as in the source tree and in the current directory as the manual page has them copied.
#
#   examples.sh CARTER SOURCE_DIR
#
# A run must end with status 0 and "Bye", with no record skipped, no pause after the title, no
# refused answer;
# the README's output file must hold the lines the README shows.
set -euo pipefail
carter=$1
source_dir=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/carter-doc-examples.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/examples" "$work/build/release" "$work/bin"
cp "$source_dir"/examples/wells-*.txt "$work/examples/"
cp "$source_dir"/examples/wells-*.txt "$work/"
# The README runs ./build/release/carter; the manual page runs carter from the PATH.
ln -s "$carter" "$work/build/release/carter"
ln -s "$carter" "$work/bin/carter"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The commands of a code block: the lines that start with printf or rm -f.
readme_commands() {
  sed -n 's/^    \(\(printf\|rm -f\) .*\)$/\1/p' "$source_dir/README.md"
}
# In the manual page, between .EX and .EE, with the escapes of the characters undone.
manual_commands() {
  sed -n '/^\.EX$/,/^\.EE$/{/^\(printf\|rm \\-f\) /p}' "$source_dir/docs/carter.1" |
    sed -e "s/\\\\(aq/'/g" -e 's/\\-/-/g' -e 's/\\e/\\/g'
}

# check_screen WHAT FILE: a whole run's screen, as the dialogue wrote it.
check_screen() {
  local what=$1 screen=$2
  [ "$(tail -n 1 "$screen" | tr -d '\r')" = Bye ] || fail "$what: the run did not end with Bye"
  local bad
  for bad in 'past end' 'Illegal' 'Runtime error' "Can't find file"; do
    if grep -q "$bad" "$screen"; then
      fail "$what: the screen shows \"$bad\""
    fi
  done
  # An output file of an earlier run is replaced, not left for another name.
  if grep 'already exists, replace it' "$screen" | tr -d '\r' | grep -qv '? y$'; then
    fail "$what: the replace question was not answered y"
  fi
  # The title screen's pause and no other.
  [ "$(grep -c 'Press any key' "$screen")" -eq 1 ] || fail "$what: the run paused"
}

# run_commands WHAT: runs the commands of standard input, each with its screen in a file when it
# sends it nowhere else.
run_commands() {
  local what=$1 number=0 command
  while IFS= read -r command; do
    number=$((number + 1))
    local screen="$work/screen.$number"
    if ! (cd "$work" && PATH="$work/bin:$PATH" bash -c "$command" </dev/null >"$screen" 2>&1); then
      fail "$what, command $number exited with a failure: $command"
      cat "$screen" >&2
      continue
    fi
    case $command in
      printf*)
        # The screen went to the file named after '>', or to the run's standard output.
        local log
        log=$(sed -n 's/.*carter > *\([^ ]*\)$/\1/p' <<<"$command")
        check_screen "$what, command $number" "$work/${log:-screen.$number}"
        ;;
    esac
  done
}

commands=$(readme_commands)
[ -n "$commands" ] || fail "no piped run found in README.md"
manual=$(manual_commands)
[ -n "$manual" ] || fail "no piped run found in docs/carter.1"
for round in first second; do
  run_commands "README, $round run" <<<"$commands"
  run_commands "manual page, $round run" <<<"$manual"
done

# The output file the README shows: the indented lines after "and `NAME` receives one line per
# record".
output=$(sed -n 's/.*`\([^`]*\)` receives one line per record.*/\1/p' "$source_dir/README.md")
expected=$(awk '/receives one line per record/ { on = 1; next }
                on && /^    / { print substr($0, 5); got = 1; next }
                on && got { exit }' "$source_dir/README.md")
if [ -z "$expected" ] || [ -z "$output" ]; then
  fail "README.md shows no output file of the piped run"
elif [ "$(tr -d '\r' <"$work/$output")" != "$expected" ]; then
  fail "$output is not what the README shows:"$'\n'"$(cat -A "$work/$output")"
fi

# The records the README shows are those of the sample file, but for the trailing spaces that a
# page cannot show.
sample=$(sed -n 's/.*\[`\(examples\/wells-carter\.txt\)`\].*/\1/p' "$source_dir/README.md" | head -n 1)
shown=$(awk '/\[`examples\/wells-carter\.txt`\]/ { on = 1; next }
             on && /^    / { print substr($0, 5); got = 1; next }
             on && got { exit }' "$source_dir/README.md")
if [ -z "$sample" ] || [ "$shown" != "$(sed 's/ *$//' "$source_dir/$sample")" ]; then
  fail "the records README.md shows are not those of examples/wells-carter.txt"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "README and manual page: every piped run works, twice"
