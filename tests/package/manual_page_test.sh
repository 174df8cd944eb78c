#!/usr/bin/env bash
# The manual pages as the two formatters a sysop may have read them.
#   manual_page_test.sh lint PAGE...     mandoc's checker reports nothing
#   manual_page_test.sh render PAGE...   man (groff) renders each without a
#                                        warning, and no line is wider than
#                                        a terminal
source "$(dirname "$0")/common.sh"
mode=$1
shift
for page in "$@"; do

  case $mode in
    lint)
      need mandoc
      if ! report=$(mandoc -T lint -W warning "$page" 2>&1) || [[ -n $report ]]; then
        fail "mandoc finds fault with the manual page:
$report"
      fi
      ;;
    render)
      need man groff
      rendered=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>"$scratch/warnings") ||
        fail "man could not render the page: $(cat "$scratch/warnings")"
      [[ -s $scratch/warnings ]] && fail "man warns about the manual page:
$(cat "$scratch/warnings")"
      # The heading names the page and its section, as .TH gives them.
      heading=$(awk '$1 == ".TH" { print $2 "(" $3 ")"; exit }' "$page")
      expect_same "heading" "$heading" "$(head -n 1 <<<"$rendered" | awk '{ print $1 }')"
      echo "$page: $(wc -l <<<"$rendered") lines rendered"
      # Characters, not bytes: the page's quotes are UTF-8 (and mawk
      # counts bytes).
      wide=$(LC_ALL=C.UTF-8 bash -c 'while IFS= read -r line; do ((${#line} <= 80)) || echo "$line"; done' <<<"$rendered")
      [[ -z $wide ]] || fail "lines wider than 80 columns:
$wide"
      # From a here-string: head leaving early must not fail the test with a
      # broken pipe.
      head -n 24 <<<"$rendered"
      ;;
    *)
      fail "unknown mode $mode"
      ;;
  esac
done
