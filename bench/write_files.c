/* For bench/cli_bench.sh: the floor of a batch that writes files safely. One process reads the
 * files' bytes, made beforehand, from one blob, and writes each under its name as zelvan-cli does
 * on Linux: a new file without a name in the same folder (O_TMPFILE), one write, a link that gives
 * it the name where nothing is, close. Where the folder's file system makes no such files, as
 * zelvan-cli does there: a new temporary name (created exclusively), one write, close, and a rename
 * onto the name that replaces nothing. It renders nothing: it is what writing the files costs.
 *   write_files MANIFEST BLOB FOLDER    (MANIFEST: "SIZE NAME" a line, in the blob's order) */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: write_files MANIFEST BLOB FOLDER\n");
        return 2;
    }
    FILE *manifest = fopen(argv[1], "r");
    const int blob = open(argv[2], O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (!manifest || blob < 0 || fstat(blob, &status) != 0) {
        perror("write_files");
        return 1;
    }
    /* Mapped from the page cache whole, so that getting the bytes costs next to nothing: what is
     * measured is the writing. */
    const char *bytes = mmap(NULL, (size_t)status.st_size + 1, PROT_READ, MAP_PRIVATE | MAP_POPULATE, blob, 0);
    if (bytes == MAP_FAILED) {
        perror("write_files: blob");
        return 1;
    }
    if (mkdir(argv[3], 0777) != 0) {
        perror("write_files: folder");
        return 1;
    }
    /* Paths through the folder's name, as zelvan-cli names them. */
    size_t at = 0;
    char line[4096], path[8192], temporary[8192], folder[8192];
    snprintf(folder, sizeof folder, "%s/", argv[3]);
    int unnamed = 1;
    for (unsigned long number = 1; fgets(line, sizeof line, manifest); ++number) {
        char *name;
        const size_t size = strtoul(line, &name, 10);
        name += *name == ' ';
        name[strcspn(name, "\n")] = 0;
        snprintf(path, sizeof path, "%s/%s", argv[3], name);
        int file = unnamed ? open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
        if (file < 0 && unnamed && (errno == EOPNOTSUPP || errno == EISDIR))
            unnamed = 0;
        if (unnamed) {
            char entry[32];
            snprintf(entry, sizeof entry, "/proc/self/fd/%d", file);
            if (file < 0 || write(file, bytes + at, size) != (ssize_t)size ||
                linkat(AT_FDCWD, entry, AT_FDCWD, path, AT_SYMLINK_FOLLOW) != 0 || close(file) != 0) {
                perror(path);
                return 1;
            }
        } else {
            snprintf(temporary, sizeof temporary, "%s/~%08lu", argv[3], number);
            file = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (file < 0 || write(file, bytes + at, size) != (ssize_t)size || close(file) != 0 ||
                renameat2(AT_FDCWD, temporary, AT_FDCWD, path, RENAME_NOREPLACE) != 0) {
                perror(path);
                return 1;
            }
        }
        at += size;
    }
    return 0;
}
