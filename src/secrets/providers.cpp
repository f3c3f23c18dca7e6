/*
 * Holds the fixed table of supported providers, which is handed out whole as a span or searched by
 * id. The span views a compile-time array, so it stays valid for the whole run.
 */
#include "secrets/providers.h"

#include <array>
#include <vector>

#include "base/text.h"

namespace tw::secrets {
namespace {

// The web UI has a card for each, in ui/src/pages/provider-keys/model.ts.
constexpr auto kProviders = std::to_array<Provider>({
    {"openai", "OpenAI", "OPENAI_API_KEY"},
    {"anthropic", "Anthropic", "ANTHROPIC_API_KEY"},
    {"ollama-cloud", "Ollama Cloud", "OLLAMA_API_KEY"},
    {"mistral", "Mistral", "MISTRAL_API_KEY"},
    {"cohere", "Cohere", "COHERE_API_KEY"},
    {"openrouter", "OpenRouter", "OPENROUTER_API_KEY"},
    {"groq", "Groq", "GROQ_API_KEY"},
    {"together", "Together AI", "TOGETHER_API_KEY"},
    {"xai", "xAI (Grok)", "XAI_API_KEY"},
    {"google", "Google AI", "GOOGLE_API_KEY"},
    {"voyage", "Voyage AI", "VOYAGE_API_KEY"},
    {"deepgram", "Deepgram", "DEEPGRAM_API_KEY"},
    {"elevenlabs", "ElevenLabs", "ELEVENLABS_API_KEY"},
});

}  // namespace

std::span<const Provider> providers() {
    return kProviders;
}

// The ids are gathered during the search, so that a miss can name all the supported ones in its
// error. The match is exact: `openai` is found, `OpenAI` is not.
Result<Provider> find_provider(std::string_view id) {
    std::vector<std::string_view> ids;
    for (const auto& provider : kProviders) {
        if (provider.id == id) return provider;
        ids.push_back(provider.id);
    }
    return fail("unknown provider `{}`; supported: {}", id, join(ids, ", "));
}

}  // namespace tw::secrets
