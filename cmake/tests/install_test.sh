#!/bin/sh
# Installs the build into a fresh prefix, checks what landed there, and builds
# and runs C callers of each motion library against the install alone (one
# that runs a line, one that meets what the chief header warns of): the
# compiler sees the callers' own folder and what `pkg-config --cflags --libs`
# gives, no source folder. The callers run on the simulated card in lockstep.
# Usage: install_test.sh BUILD_DIR CALLERS_DIR CC yes|no(programs) LIBDIR INCLUDEDIR BINDIR [SANITIZER FLAGS...]
set -eu
build=$1 callers=$2 cc=$3 programs=$4 libdir=$5 includedir=$6 bindir=$7
shift 7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
lib=$prefix/$libdir
fail() {
  echo "install test: $*" >&2
  exit 1
}

components="Runtime Development"
[ "$programs" = yes ] && components="$components Programs"
for component in $components; do
  cmake --install "$build" --prefix "$prefix" --component "$component" >/dev/null
done

for f in libRAVODrv.so libmarvek_sim.so libQMXLPCI_50.so libPelmor.so libButtara.so libplatform_core.so; do
  [ -f "$lib/$f" ] || fail "$lib/$f is missing"
done
for f in RAVODrv.h QMXLPCI_50.h Pelmor.h motion_common/motion_records.h; do
  [ -f "$prefix/$includedir/$f" ] || fail "$includedir/$f is missing"
done
installed=$(find "$lib" -maxdepth 1 -name '*.so')
if [ "$programs" = yes ]; then
  expected="comtera drivara2 drive_sim dsp_monitor_sim halvesto movanta"
  held=$(LC_ALL=C ls "$prefix/$bindir" | tr '\n' ' ')
  [ "$held" = "$expected " ] || fail "$bindir holds $held, not only $expected"
  for p in $expected; do installed="$installed $prefix/$bindir/$p"; done
fi
# Every installed library and program finds what it links through its own
# run path, none through the build tree's.
for f in $installed; do
  ! env -u LD_LIBRARY_PATH ldd "$f" | grep 'not found' || fail "$f misses a library"
  ! readelf -d "$f" | grep -E 'R(UN)?PATH' | grep -F "$build" || fail "$f keeps a run path into the build"
done

export PKG_CONFIG_PATH="$lib/pkgconfig"
unset CPATH C_INCLUDE_PATH LIBRARY_PATH PKG_CONFIG_LIBDIR
# The two motion libraries are alternatives: each pkg-config file names the
# other as a conflict, and a query of both fails naming it wherever
# pkg-config weighs the packages of one query against each other (probed
# with two throwaway packages: some versions check a package's conflicts
# against its own requirements only).
for pair in QMXLPCI_50:Pelmor Pelmor:QMXLPCI_50; do
  package=${pair%%:*} other=${pair#*:}
  grep -qx "Conflicts: $other" "$lib/pkgconfig/$package.pc" || fail "$package.pc does not name $other as a conflict"
done
probe=$work/probe
mkdir "$probe"
for pair in a:b b:a; do
  printf 'Name: %s\nDescription: probe\nVersion: 1\nConflicts: %s\nLibs: -l%s\n' "${pair%%:*}" "${pair#*:}" \
    "${pair%%:*}" >"$probe/${pair%%:*}.pc"
done
if PKG_CONFIG_PATH=$probe pkg-config --libs a b >/dev/null 2>&1; then
  echo "install test: this pkg-config ($(pkg-config --version)) leaves conflicts between the packages of one query" \
    "alone; the query of both libraries is not tried" >&2
else
  if said=$(pkg-config --libs QMXLPCI_50 Pelmor 2>&1); then
    fail "pkg-config --libs QMXLPCI_50 Pelmor gives $said"
  fi
  echo "$said" | grep -qi conflict || fail "pkg-config --libs QMXLPCI_50 Pelmor fails without naming the conflict: $said"
fi

# Whatever pkg-config answers, a unit compiled with both packages' flags, or
# including both chief headers, stops with the conflict named.
cp "$callers/qmx_caller.c" "$callers/outside_caller.h" "$work/"
printf '#include <QMXLPCI_50.h>\n#include <Pelmor.h>\nint main(void) { return 0; }\n' >"$work/both_headers.c"
for unit in "qmx_caller.c:QMXLPCI_50 Pelmor" "both_headers.c:QMXLPCI_50"; do
  # shellcheck disable=SC2046
  if said=$(cd "$work" && "$cc" -std=c11 -c "${unit%%:*}" $(pkg-config --cflags ${unit#*:}) -o unit.o 2>&1); then
    fail "${unit%%:*} builds with the flags of ${unit#*:} beside the other library"
  fi
  echo "$said" | grep -q "conflicts with" || fail "${unit%%:*} fails without naming the conflict: $said"
done

printf '[bus]\ntime = lockstep\ncards = 1\n\n[card 0]\nmodel = 4000\n' >"$work/lockstep.ini"
cd "$work"
cp "$callers/outside_caller.h" .
for pair in qmx_caller:QMXLPCI_50 pelmor_caller:Pelmor qmx_pitfalls:QMXLPCI_50 pelmor_pitfalls:Pelmor; do
  caller=${pair%%:*} package=${pair#*:}
  cp "$callers/$caller.c" .
  # The sanitizer builds' libraries need the sanitizer's run-time loaded
  # first: the caller is built with the same -fsanitize flags as the build.
  # shellcheck disable=SC2046
  "$cc" -std=c11 -Wall -Wextra -Werror "$@" "$caller.c" $(pkg-config --cflags --libs "$package") -o "$caller" ||
    fail "$caller does not build against the install"
  LD_LIBRARY_PATH=$lib MARVEK_BACKEND=sim MARVEK_SIM_CONFIG=$work/lockstep.ini "./$caller" ||
    fail "$caller failed"
done
