// The local sshd of the tool layer's tests, built into this program too: one helper, not
// a copy.
#include "tools/LocalSshServer.cpp"
