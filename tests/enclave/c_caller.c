/* A plain C caller of the identity library: only its public header. Signs argv[1] and prints
 * the public key, the message and the signature in hex, one per line. */
#include <stdio.h>
#include <string.h>
#include <tarnix_enclave.h>

static void print_hex(const char* label, const uint8_t* bytes, size_t size) {
    printf("%s ", label);
    for (size_t i = 0; i < size; ++i)
        printf("%02x", bytes[i]);
    printf("\n");
}

int main(int argc, char** argv) {
    const char* message = argc > 1 ? argv[1] : "hello";
    void* handle = NULL;
    if (tarnix_enclave_create_or_load(&handle) != 0) {
        fprintf(stderr, "create_or_load failed\n");
        return 1;
    }
    uint8_t key[TARNIX_ENCLAVE_PUBLIC_KEY_SIZE];
    uint8_t signature[TARNIX_ENCLAVE_MAX_SIGNATURE_SIZE];
    intptr_t signature_size = sizeof signature;
    int status = tarnix_enclave_public_key(handle, key, sizeof key);
    if (status == 0)
        status = tarnix_enclave_sign(handle, (const uint8_t*)message, (intptr_t)strlen(message),
                                     signature, &signature_size);
    tarnix_enclave_release(handle);
    if (status != 0) {
        fprintf(stderr, "status %d\n", status);
        return 2;
    }
    print_hex("public", key, sizeof key);
    print_hex("message", (const uint8_t*)message, strlen(message));
    print_hex("signature", signature, (size_t)signature_size);
    return 0;
}
