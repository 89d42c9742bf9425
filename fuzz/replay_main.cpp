// Replays every file under the given folders through a fuzz target's entry
// point, so the regular test run keeps the corpus and past crashes green.
// Inputs that once crashed are kept in the target's corpus folder.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
	namespace fs = std::filesystem;
	int iCount = 0;
	for (int i = 1; i < argc; ++i)
	{
		// A missing folder would otherwise pass while replaying nothing.
		if (!fs::is_directory(argv[i]))
		{
			std::fprintf(stderr, "no corpus folder \"%s\"\n", argv[i]);
			return 1;
		}
		for (const auto &e : fs::recursive_directory_iterator(argv[i]))
		{
			if (!e.is_regular_file())
				continue;
			std::printf("%s\n", e.path().c_str());
			std::fflush(stdout);
			std::ifstream f(e.path(), std::ios::binary);
			std::vector<uint8_t> buf((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
			// libFuzzer never passes a null pointer, not even for an empty input.
			static const uint8_t kEmpty = 0;
			LLVMFuzzerTestOneInput(buf.empty() ? &kEmpty : buf.data(), buf.size());
			++iCount;
		}
	}
	std::printf("replayed %d inputs\n", iCount);
	return 0;
}
