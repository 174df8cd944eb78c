#!/usr/bin/env bash
# Builds moralfix's Linux packages, the Debian package, the tarball and the
# RPM, for x86-64 and, with Debian's cross compilers, for arm64 and armhf,
# into build-package/packages/ with SHA256SUMS beside them. Each architecture
# builds in a directory of its own, without the tests (build-package,
# build-package-arm64, build-package-armhf), so that no build of the tests
# is touched. Installs the Debian packages that are missing with
# scripts/deps.sh.
#   packages.sh [amd64] [arm64] [armhf]     (all three by default)
set -euo pipefail
cd "$(dirname "$0")/.."

architectures=("$@")
((${#architectures[@]})) || architectures=(amd64 arm64 armhf)
compilers=()
for arch in "${architectures[@]}"; do
  case $arch in
    amd64) ;;
    arm64) compilers+=(g++-aarch64-linux-gnu) ;;
    armhf) compilers+=(g++-arm-linux-gnueabihf) ;;
    *)
      echo "packages.sh: unknown architecture $arch (amd64, arm64 or armhf)" >&2
      exit 2
      ;;
  esac
done
# CPack needs dpkg-shlibdeps and file for the Debian package, rpmbuild for
# the RPM.
scripts/deps.sh dpkg-dev file rpm "${compilers[@]}"

out=$PWD/build-package/packages
rm -rf "$out"
for arch in "${architectures[@]}"; do
  case $arch in
    amd64) dir=build-package toolchain=() ;;
    arm64) dir=build-package-arm64 toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake) ;;
    armhf) dir=build-package-armhf toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake) ;;
  esac
  echo "== $arch ($dir)"
  # The toolchain is the build's from its first configuring on.
  [[ -f $dir/CMakeCache.txt ]] && toolchain=()
  cmake -S . -B "$dir" -DBUILD_TESTING=OFF "${toolchain[@]}" >/dev/null
  cmake --build "$dir" -j "$(nproc)" >/dev/null
  (cd "$dir" && cpack -G "DEB;RPM;TGZ" -B "$out" >cpack.log 2>&1) || {
    cat "$dir/cpack.log" >&2
    exit 1
  }
done
# CPack stages each package beside it.
rm -rf "$out/_CPack_Packages"
cd "$out"
ls -l
sha256sum -c SHA256SUMS
