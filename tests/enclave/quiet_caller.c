/* Checks that the identity library leaves its caller's environment and standard error alone.
 * Runs the calls of one scenario in a forked child whose standard error is a pipe, and fails
 * when the environment changed or anything reached the pipe.
 *   quiet_caller sign          create, public key, sign (too small a buffer, then enough)
 *   quiet_caller create-fails  create must fail
 *   quiet_caller sign-fails    create, print "created", wait for a line on standard input, then
 *                              sign must fail
 * Exit status: 0 quiet and as expected, 3 a call returned otherwise, 4 the environment changed,
 * 5 something was written to standard error (echoed on standard output). */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <tarnix_enclave.h>
#include <unistd.h>

extern char** environ;

enum { unexpected_status = 3, environment_changed = 4, wrote_to_stderr = 5 };

static char** copy_environment(void) {
    size_t count = 0;
    while (environ[count])
        ++count;
    char** copy = calloc(count + 1, sizeof *copy);
    for (size_t i = 0; i < count; ++i)
        copy[i] = strdup(environ[i]);
    return copy;
}

static int same_environment(char** copy) {
    size_t i = 0;
    for (; copy[i] && environ[i]; ++i)
        if (strcmp(copy[i], environ[i]) != 0) return 0;
    return !copy[i] && !environ[i];
}

static int sign(void* handle, int32_t expected) {
    const uint8_t message[] = "quiet";
    uint8_t signature[TARNIX_ENCLAVE_MAX_SIGNATURE_SIZE];
    intptr_t size = sizeof signature;
    return tarnix_enclave_sign(handle, message, sizeof message, signature, &size) == expected;
}

static int run(const char* scenario) {
    void* handle = NULL;
    if (strcmp(scenario, "create-fails") == 0) return tarnix_enclave_create_or_load(&handle) == -1;
    if (tarnix_enclave_create_or_load(&handle) != 0) return 0;
    int ok = 1;
    if (strcmp(scenario, "sign-fails") == 0) {
        char line[16];
        printf("created\n");
        fflush(stdout);
        ok = fgets(line, sizeof line, stdin) != NULL && sign(handle, -3);
    } else {
        uint8_t key[TARNIX_ENCLAVE_PUBLIC_KEY_SIZE];
        uint8_t small[8];
        intptr_t small_size = sizeof small;
        const uint8_t message[] = "quiet";
        ok = tarnix_enclave_public_key(handle, key, sizeof key) == 0 &&
             tarnix_enclave_sign(handle, message, sizeof message, small, &small_size) == -2 &&
             sign(handle, 0);
    }
    tarnix_enclave_release(handle);
    return ok;
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return 2;
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        dup2(pipe_fds[1], STDERR_FILENO);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        char** before = copy_environment();
        if (!run(argv[1])) _exit(unexpected_status);
        _exit(same_environment(before) ? 0 : environment_changed);
    }
    close(pipe_fds[1]);
    char buffer[4096];
    size_t written = 0;
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
        fwrite(buffer, 1, (size_t)n, stdout);
        written += (size_t)n;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 2;
    if (WEXITSTATUS(status) != 0) return WEXITSTATUS(status);
    return written ? wrote_to_stderr : 0;
}
