/* For bench/cli_bench.sh: the floor of a batch that writes files safely. One process reads the
 * files' bytes, made beforehand, from one blob, and writes each under its name as zelvan-cli does
 * on Linux: a new file without a name in the same folder (O_TMPFILE), one write, a link that gives
 * it the name where nothing is, close. Where the folder's file system makes no such files, as
 * zelvan-cli does there: a new temporary name (created exclusively), one write, close, and a rename
 * onto the name that replaces nothing. It renders nothing: it is what writing the files costs.
 * With THREADS, that many threads take the files one after another, into the one folder: what the
 * file system allows a batch on that many cores.
 *   write_files MANIFEST BLOB FOLDER [THREADS]    (MANIFEST: "SIZE NAME" a line, in the blob's order) */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

struct File {
    size_t at, size;
    char *path;
};

static struct File *files;
static size_t count;
static const char *bytes, *folder;
static atomic_size_t next;
static atomic_int failed, unnamed = 1;

/* Paths through the folder's name, as zelvan-cli names them; a temporary named by the file's
 * number, so that no two threads make the same one. */
static void *Write(void *unused)
{
    (void)unused;
    char temporary[8192], within[8192];
    snprintf(within, sizeof within, "%s/", folder);
    for (size_t i; (i = atomic_fetch_add(&next, 1)) < count;) {
        const struct File *f = &files[i];
        int file = atomic_load(&unnamed) ? open(within, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
        if (file < 0 && atomic_load(&unnamed) && (errno == EOPNOTSUPP || errno == EISDIR))
            atomic_store(&unnamed, 0);
        if (file >= 0 || atomic_load(&unnamed)) {
            char entry[32];
            snprintf(entry, sizeof entry, "/proc/self/fd/%d", file);
            if (file < 0 || write(file, bytes + f->at, f->size) != (ssize_t)f->size ||
                linkat(AT_FDCWD, entry, AT_FDCWD, f->path, AT_SYMLINK_FOLLOW) != 0 || close(file) != 0) {
                perror(f->path);
                atomic_store(&failed, 1);
                return NULL;
            }
        } else {
            snprintf(temporary, sizeof temporary, "%s/~%08zu", folder, i + 1);
            file = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (file < 0 || write(file, bytes + f->at, f->size) != (ssize_t)f->size || close(file) != 0 ||
                renameat2(AT_FDCWD, temporary, AT_FDCWD, f->path, RENAME_NOREPLACE) != 0) {
                perror(f->path);
                atomic_store(&failed, 1);
                return NULL;
            }
        }
    }
    return NULL;
}

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5) {
        fprintf(stderr, "usage: write_files MANIFEST BLOB FOLDER [THREADS]\n");
        return 2;
    }
    const int threads = argc == 5 ? atoi(argv[4]) : 1;
    FILE *manifest = fopen(argv[1], "r");
    const int blob = open(argv[2], O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (!manifest || blob < 0 || fstat(blob, &status) != 0 || threads < 1) {
        perror("write_files");
        return 1;
    }
    /* Mapped from the page cache whole, so that getting the bytes costs next to nothing: what is
     * measured is the writing. */
    bytes = mmap(NULL, (size_t)status.st_size + 1, PROT_READ, MAP_PRIVATE | MAP_POPULATE, blob, 0);
    if (bytes == MAP_FAILED) {
        perror("write_files: blob");
        return 1;
    }
    folder = argv[3];
    /* The manifest, a line a file, read whole first: it is small. */
    size_t at = 0, capacity = 0;
    char line[4096];
    while (fgets(line, sizeof line, manifest)) {
        char *name;
        const size_t size = strtoul(line, &name, 10);
        name += *name == ' ';
        name[strcspn(name, "\n")] = 0;
        if (count == capacity) {
            capacity = capacity ? capacity * 2 : 1024;
            files = realloc(files, capacity * sizeof *files);
        }
        if (!files || !(files[count].path = malloc(strlen(folder) + strlen(name) + 2))) {
            perror("write_files");
            return 1;
        }
        sprintf(files[count].path, "%s/%s", folder, name);
        files[count].at = at;
        files[count].size = size;
        at += size;
        ++count;
    }
    if (mkdir(folder, 0777) != 0) {
        perror("write_files: folder");
        return 1;
    }
    pthread_t *others = calloc((size_t)threads, sizeof *others);
    for (int t = 1; t < threads; ++t)
        if (pthread_create(&others[t], NULL, Write, NULL) != 0) {
            perror("write_files: thread");
            return 1;
        }
    Write(NULL);
    for (int t = 1; t < threads; ++t)
        pthread_join(others[t], NULL);
    return atomic_load(&failed);
}
