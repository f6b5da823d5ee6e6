# Sourced by the scripts that build: chooses the build folder, its build type and the
# sanitizer switch. SANITIZE=1 builds every program with AddressSanitizer and
# UndefinedBehaviorSanitizer, into a folder of its own so that it never mixes with the
# normal build. DUZIVE_RELEASE=1 (what scripts/run.sh sets) builds the optimised program
# a user runs, into build-release; the tests build unoptimised into build.
if [[ ${SANITIZE:-0} == 1 ]]; then
  build_dir=build-sanitize
  sanitize=ON
  default_build_type=Debug
elif [[ ${DUZIVE_RELEASE:-0} == 1 ]]; then
  build_dir=build-release
  sanitize=OFF
  default_build_type=RelWithDebInfo
else
  build_dir=build
  sanitize=OFF
  default_build_type=Debug
fi
