# Shared by the peer scripts (sourced): median_ms CMD... runs a command three times and
# prints the median wall time in milliseconds.
median_ms() {
  local t=()
  for i in 1 2 3; do
    local s e
    s=$(date +%s%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s%N)
    t+=($(( (e - s) / 1000000 )))
  done
  printf '%s\n' "${t[@]}" | sort -n | sed -n 2p
}
