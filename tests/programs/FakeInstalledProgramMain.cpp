// Stands in for an installed DUZIVE in the wake agent's tests: each start appends its
// process id to "launches.txt" beside the program, then it stays up (as the application
// would) until it is ended or half a minute has passed.
#include <fstream>
#include <string>
#include <unistd.h>

int main()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    std::string path(self, size_t(length));
    path = path.substr(0, path.rfind('/') + 1) + "launches.txt";
    {
        std::ofstream out(path, std::ios::app);
        out << getpid() << '\n';
    }
    sleep(30);
    return 0;
}
