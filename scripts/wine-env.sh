# Sourced by the scripts: a Wine prefix of our own inside the build folder,
# quiet, without the install prompts for .NET and Gecko, and the functions
# that start, wait for and end its Wine server.
#
#   source scripts/wine-env.sh <build folder> [tests|desktop]
#
# tests (the default), <build folder>/wineprefix: windows are unmanaged, for
# the tests' virtual displays, which have no window manager.
# desktop, <build folder>/desktop-wineprefix: Wine's defaults, so that a
# window manager frames the windows and they can be moved.
case ${2:-tests} in
  tests) wine_prefix_name=wineprefix ;;
  desktop) wine_prefix_name=desktop-wineprefix ;;
  *) echo "wine-env.sh: no prefix kind \"$2\"; tests or desktop" >&2; return 1 ;;
esac
export WINEPREFIX="$(cd "$1" && pwd)/$wine_prefix_name"  # Wine takes only an absolute path
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# The prefix's Wine server: wine_server_up keeps it running between a
# script's many runs, so that no run pays for starting it (one may be up
# already); wine_server_end ends it and what runs in the prefix, which only
# our scripts use (in the EXIT trap of a script that keeps it up, or after a
# failure); wine_server_wait waits up to 30 s for the prefix's programs to
# end, and ends them after that.
wine_server_up() { wineserver -p >/dev/null 2>&1 || true; }
wine_server_end() { timeout 30 wineserver -k >/dev/null 2>&1 || true; }
wine_server_wait() { timeout 30 wineserver -w || wine_server_end; }

# Debian's wine looks for its own fonts (package fonts-wine) in
# "<data folder>\../fonts", a path that Wine itself refuses for its "/", so it
# never loads them, and without Marlett the caption buttons show letters. It
# loads the folders listed in HKCU\Software\Wine\Fonts, value Path, the same
# way as that one: the prefixes list the folder there.
wine_fonts=$(dpkg -L fonts-wine 2>/dev/null | grep '/marlett\.ttf$') ||
  { echo "wine-env.sh: no Marlett; scripts/install-deps.sh installs fonts-wine" >&2; return 1; }
wine_fonts=$(dirname "$wine_fonts")

# A prefix is set up once its user.reg (backslashes doubled) names that folder;
# one made before the folder was listed is set up again.
if [ ! -f "$WINEPREFIX/system.reg" ] || ! grep -qF "${wine_fonts//\//\\\\}" "$WINEPREFIX/user.reg"; then
  echo "Setting up the Wine prefix in $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\Fonts' /v Path /t REG_SZ /d "$(winepath -w "$wine_fonts")" /f >/dev/null 2>&1 || true
  if [ "$wine_prefix_name" = wineprefix ]; then
    # Without a window manager Wine waits on every window hide unless unmanaged.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
  fi
  wineserver -w || true
fi
