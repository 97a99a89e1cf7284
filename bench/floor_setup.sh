# Sourced by the benchmarks that time the program against the floor (../shared/floor, or
# FLOOR_DIR), from the repository's top folder: installs hyperfine and jq where they are missing,
# builds the release program (or takes TALLYDAY) and the floor's programs named as arguments, in a
# copy of its folder, which may be read-only. Sets root, program and floor.
root=$(pwd)
need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v jq >/dev/null || need+=(jq)
if [ ${#need[@]} -gt 0 ]; then
  source tools/install_packages.sh
  install_packages "${need[@]}"
fi
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYDAY_BENCH=ON \
  -DTALLYDAY_TESTS=OFF >/dev/null
cmake --build build/bench >/dev/null
program=${TALLYDAY:-$root/build/bench/tallyday}
floor=build/bench/floor
rm -rf "$floor"
mkdir -p "$floor"
cp "${FLOOR_DIR:-$root/../shared/floor}"/* "$floor"/
chmod -R u+w "$floor"
make -s -C "$floor" "$@" >/dev/null
