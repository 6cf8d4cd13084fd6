/* One handle, made before fork() and used by the parent and every child at once. Prints the
 * public key, then for each signature "MESSAGE-HEX SIGNATURE-HEX" on one line, written at once so
 * that lines from several processes never mix; a failed call prints "failed" and its status.
 * Usage: fork_caller CHILDREN MESSAGES. Exits 0 when every process exited 0. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <tarnix_enclave.h>
#include <unistd.h>

static size_t hex(char* out, const uint8_t* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < size; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    return 2 * size;
}

static int sign_all(void* handle, const char* who, int messages) {
    int failures = 0;
    for (int i = 0; i < messages; ++i) {
        char message[64];
        const int length = snprintf(message, sizeof message, "%s message %d", who, i);
        uint8_t signature[TARNIX_ENCLAVE_MAX_SIGNATURE_SIZE];
        intptr_t size = sizeof signature;
        const int32_t status =
            tarnix_enclave_sign(handle, (const uint8_t*)message, length, signature, &size);
        char line[512];
        size_t used = 0;
        if (status == 0) {
            used += hex(line, (const uint8_t*)message, (size_t)length);
            line[used++] = ' ';
            used += hex(line + used, signature, (size_t)size);
        } else {
            used = (size_t)snprintf(line, sizeof line, "failed %s: %d", message, status);
            ++failures;
        }
        line[used++] = '\n';
        if (write(STDOUT_FILENO, line, used) != (ssize_t)used) ++failures;
    }
    return failures;
}

int main(int argc, char** argv) {
    if (argc != 3) return 64;
    const int children = atoi(argv[1]);
    const int messages = atoi(argv[2]);
    void* handle = NULL;
    if (tarnix_enclave_create_or_load(&handle) != 0) return 1;
    uint8_t key[TARNIX_ENCLAVE_PUBLIC_KEY_SIZE];
    if (tarnix_enclave_public_key(handle, key, sizeof key) != 0) return 1;
    char line[2 * sizeof key + 8] = "public ";
    size_t used = strlen(line) + hex(line + strlen(line), key, sizeof key);
    line[used++] = '\n';
    if (write(STDOUT_FILENO, line, used) != (ssize_t)used) return 1;

    for (int c = 0; c < children; ++c) {
        const pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            char who[32];
            snprintf(who, sizeof who, "child %d", c);
            const int failures = sign_all(handle, who, messages);
            tarnix_enclave_release(handle);
            _exit(failures ? 2 : 0);
        }
    }
    int result = sign_all(handle, "parent", messages) ? 2 : 0;
    for (int c = 0; c < children; ++c) {
        int status = 0;
        if (wait(&status) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) result = 2;
    }
    tarnix_enclave_release(handle);
    return result;
}
