// The local sshd and password account of the tool layer's tests, built into this program
// too: one helper, not a copy.
#include "tools/LocalSshAccount.cpp"
#include "tools/LocalSshServer.cpp"
