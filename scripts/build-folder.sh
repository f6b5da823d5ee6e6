# Sourced by the scripts that build: chooses the build folder and the sanitizer switch.
# SANITIZE=1 builds every program with AddressSanitizer and UndefinedBehaviorSanitizer,
# into a folder of its own so that it never mixes with the normal build.
if [[ ${SANITIZE:-0} == 1 ]]; then
  build_dir=build-sanitize
  sanitize=ON
else
  build_dir=build
  sanitize=OFF
fi
