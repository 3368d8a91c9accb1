# Sourced: start_xvfb <folder> starts a virtual display of our own, lets Xvfb
# pick a free number, exports DISPLAY and sets xvfb_pid. The caller kills it.
start_xvfb() {
  local folder=$1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$folder/display" ] && break
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      cat "$folder/xvfb.log" >&2
      echo "Xvfb did not start" >&2
      return 1
    fi
    sleep 0.1
  done
  [ -s "$folder/display" ] || { echo "Xvfb gave no display" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$folder/display")"
}
