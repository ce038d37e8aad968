// Runs the fuzz input through a fixed number of mutated inputs where the compiler
// offers no libFuzzer: the files given on the command line (and a few built-in
// records) are mutated by a seeded generator, so every run tries the same inputs.
// Usage: adif_fuzz_driver RUNS FILE...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size);

namespace {

class Random {
public:
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

// Pieces that matter to the reader, put in at random places.
const char* const kPieces[] = {"<",          ">",      ":",     "<EOR>",  "<eoh>",     "<CALL:5>", "<CNTY:999999999>",
                               "<DXCC:3>291", "\xC3\x91", "\xE2\x82", "\0",     "<NAME:0>",  "  ",       "<QSL_RCVD:1>Y",
                               ":8:D>",      "99999",  "\r\n",  "<BAND>", "MA,ST MARYS"};

std::string mutate(std::string input, const std::vector<std::string>& seeds, Random& random) {
    const int steps = 1 + static_cast<int>(random.below(8));
    for (int i = 0; i < steps; ++i) {
        const std::size_t at = random.below(input.size() + 1);
        switch (random.below(6)) {
        case 0:  // flip a byte
            if (!input.empty()) input[random.below(input.size())] = static_cast<char>(random.next());
            break;
        case 1: {  // put in a piece
            const char* piece = kPieces[random.below(std::size(kPieces))];
            input.insert(at, piece[0] ? std::string(piece) : std::string(1, '\0'));
            break;
        }
        case 2:  // cut a stretch out
            input.erase(at, random.below(64));
            break;
        case 3: {  // repeat a stretch
            const std::string part = input.substr(at, random.below(128));
            input.insert(at, part);
            break;
        }
        case 4: {  // splice in a part of another seed
            const std::string& other = seeds[random.below(seeds.size())];
            const std::size_t from = random.below(other.size() + 1);
            input.insert(at, other.substr(from, random.below(256)));
            break;
        }
        default:  // change a digit, which changes a length
            for (std::size_t p = at; p < input.size(); ++p)
                if (input[p] >= '0' && input[p] <= '9') {
                    input[p] = static_cast<char>('0' + random.below(10));
                    break;
                }
            break;
        }
        if (input.size() > 1 << 16) input.resize(1 << 16);
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s RUNS FILE...\n", argv[0]);
        return 2;
    }
    const long runs = std::strtol(argv[1], nullptr, 10);
    std::vector<std::string> seeds = {
        "<CALL:5>K1ABC<DXCC:3>291<CNTY:12>MA,MIDDLESEX<BAND:3>20M<MODE:3>SSB<QSO_DATE:8>20240105<TIME_ON:4>1432<EOR>",
        "<PROGRAMID:4>LoTW<EOH><CALL:5>K1ABC<QSL_RCVD:1>Y // x\n<DXCC:3>291<CNTY:12>WI,WINNEBAGO // W\n<EOR>",
        "<NAME:30>Ju\xC3\xA1n Mu\xC3\xB1oz <call:6>N0CALL end.\r\n<eor>",
    };
    for (int i = 2; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        seeds.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    Random random;
    for (const std::string& seed : seeds) LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
    for (long i = 0; i < runs; ++i) {
        const std::string input = mutate(seeds[random.below(seeds.size())], seeds, random);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    std::printf("%ld mutated inputs read\n", runs);
    return 0;
}
