// Runs one conversion case and variant of audio_bench a given number of times over the same
// buffers and checks the output, with nothing else around it: run under an instruction
// counter (qemu-aarch64, scripts/bench_arm64.sh), two runs with different repetition counts
// give the instructions of one conversion by difference, start-up cancelling out.
//
//   convert_count <case> <variant> <repetitions>
//
// Prints only to stderr (the counter may own stdout); exits 0 when the output is right.
#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

#include <cstdio>
#include <cstdlib>

#include "convert_cases.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: convert_count <case> <variant> <repetitions>\ncases:");
    for (const convert_bench::ConvertCase &c : convert_bench::kConvertCases) {
        std::fprintf(stderr, " %s", c.name);
    }
    std::fprintf(stderr, "\nvariants:");
    for (const convert_bench::ConvertVariant v : convert_bench::kConvertVariants) {
        std::fprintf(stderr, " %s", convert_bench::ConvertVariantName(v));
    }
    std::fprintf(stderr, "\n");
    return 2;
}

int Count(const convert_bench::ConvertCase &c, convert_bench::ConvertVariant v, long repetitions)
{
    convert_bench::ConvertRun run(c);
    if (!run.Ready()) {
        std::fprintf(stderr, "convert_count: no stream: %s\n", VYN_GetError());
        return 1;
    }
    for (long i = 0; i < repetitions; ++i) {
        run.Run(v);
    }
    if (const char *why = run.CheckOutput(v)) {
        std::fprintf(stderr, "convert_count: %s/%s: %s\n", c.name, convert_bench::ConvertVariantName(v), why);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        return Usage();
    }
    const convert_bench::ConvertCase *c = convert_bench::FindConvertCase(argv[1]);
    convert_bench::ConvertVariant v;
    char *end = nullptr;
    const long repetitions = std::strtol(argv[3], &end, 10);
    if (!c || !convert_bench::FindConvertVariant(argv[2], &v) || *end != '\0' || repetitions < 1) {
        return Usage();
    }
    VYN_SetMainReady();
    const int rc = Count(*c, v, repetitions);
    VYN_Quit();
    return rc;
}
