# Sourced by the browser tests: file_url PATH prints the file URL of a path,
# every byte but letters, digits, -._~ and / as %XX.
file_url() {
  local LC_ALL=C path=$1 url="" c i
  for ((i = 0; i < ${#path}; i++)); do
    c=${path:i:1}
    case $c in
      [A-Za-z0-9/._~-]) url+=$c ;;
      *) printf -v c '%%%02X' "'$c"; url+=$c ;;
    esac
  done
  printf 'file://%s\n' "$url"
}
