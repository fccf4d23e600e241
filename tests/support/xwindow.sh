# Shell helpers for the tests that drive a program through an X server (sourced; POSIX sh).

# window TITLE [SECONDS]: prints the id of the first visible window titled exactly TITLE, waiting
# for it up to SECONDS (default 15); fails when none comes.
window() {
  _tries=$(( ${2:-15} * 10 ))
  while [ "$_tries" -gt 0 ]; do
    _w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    if [ -n "$_w" ]; then echo "$_w"; return 0; fi
    sleep 0.1
    _tries=$((_tries - 1))
  done
  return 1
}
