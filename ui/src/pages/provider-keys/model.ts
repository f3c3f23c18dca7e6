/** What the page says about a provider. The desktop has its own table, in `src/secrets/providers.cpp`. */
export interface Provider {
  id: string;
  label: string;
  icon: string;
  variable: string;
  help: string;
  /** Where its keys are issued, without the scheme. */
  keyPage: string;
  /** How its keys begin. */
  prefix?: string;
  /** Whether the hint spells out the prefix. */
  namesPrefix?: boolean;
  /** For a provider without a prefix. */
  placeholder?: string;
  /** Whether it can also run on the user's machine, and so takes a base URL. */
  local?: boolean;
}

/** A row of `tw_list_provider_keys`. */
export interface ProviderKey {
  provider_id: string;
  env_var: string;
  is_set: boolean;
  value_len: number;
  base_url?: string | null;
}

export const PROVIDERS: readonly Provider[] = [
  {
    id: "openai",
    label: "OpenAI",
    icon: "🟢",
    variable: "OPENAI_API_KEY",
    help: "Powers GPT-5.3, o3, o4, and the Codex line.",
    keyPage: "platform.openai.com/api-keys",
    prefix: "sk-",
    namesPrefix: true,
  },
  {
    id: "anthropic",
    label: "Anthropic",
    icon: "🟣",
    variable: "ANTHROPIC_API_KEY",
    help: "Powers Claude Opus 4.5, Sonnet 4.5, Haiku 4.5.",
    keyPage: "console.anthropic.com/settings/keys",
    prefix: "sk-ant-",
    namesPrefix: true,
  },
  {
    id: "ollama-cloud",
    label: "Ollama Cloud",
    icon: "🦙",
    variable: "OLLAMA_API_KEY",
    help: "Hosted open models (kimi, glm, qwen, deepseek, nemotron) via ollama.com. Free tier OK.",
    keyPage: "ollama.com/settings/keys",
    placeholder: "ollama.com API key (any value works for local Ollama)",
    local: true,
  },
  {
    id: "mistral",
    label: "Mistral",
    icon: "🌀",
    variable: "MISTRAL_API_KEY",
    help: "Mistral Large, Codestral, Pixtral.",
    keyPage: "console.mistral.ai/api-keys",
    placeholder: "your Mistral API key",
  },
  {
    id: "cohere",
    label: "Cohere",
    icon: "🔷",
    variable: "COHERE_API_KEY",
    help: "Command R+, Embed v3.",
    keyPage: "dashboard.cohere.com/api-keys",
    placeholder: "your Cohere API key",
  },
  {
    id: "openrouter",
    label: "OpenRouter",
    icon: "🔀",
    variable: "OPENROUTER_API_KEY",
    help: "Single key, every model. Great for power users.",
    keyPage: "openrouter.ai/keys",
    prefix: "sk-or-",
    namesPrefix: true,
  },
  {
    id: "groq",
    label: "Groq",
    icon: "⚡",
    variable: "GROQ_API_KEY",
    help: "Ultra-fast Llama / Mixtral inference.",
    keyPage: "console.groq.com/keys",
    prefix: "gsk_",
    namesPrefix: true,
  },
  {
    id: "together",
    label: "Together AI",
    icon: "🤝",
    variable: "TOGETHER_API_KEY",
    help: "Open-source models at low cost.",
    keyPage: "api.together.ai/settings/api-keys",
    placeholder: "your Together API key",
  },
  {
    id: "xai",
    label: "xAI (Grok)",
    icon: "𝕏",
    variable: "XAI_API_KEY",
    help: "Grok 2, Grok 2 Vision.",
    keyPage: "console.x.ai",
    prefix: "xai-",
  },
  {
    id: "google",
    label: "Google AI",
    icon: "🔴",
    variable: "GOOGLE_API_KEY",
    help: "Gemini 2.5 Pro / Flash via Google AI Studio.",
    keyPage: "aistudio.google.com/apikey",
    prefix: "AIza",
  },
  {
    id: "voyage",
    label: "Voyage AI",
    icon: "🧭",
    variable: "VOYAGE_API_KEY",
    help: "Embeddings (good for retrieval).",
    keyPage: "dashboard.voyageai.com/api-keys",
    prefix: "pa-",
  },
  {
    id: "deepgram",
    label: "Deepgram",
    icon: "🎙️",
    variable: "DEEPGRAM_API_KEY",
    help: "Speech-to-text (used by Voice module).",
    keyPage: "console.deepgram.com",
    placeholder: "your Deepgram API key",
  },
  {
    id: "elevenlabs",
    label: "ElevenLabs",
    icon: "🔊",
    variable: "ELEVENLABS_API_KEY",
    help: "Premium TTS voices.",
    keyPage: "elevenlabs.io/app/settings/api-keys",
    placeholder: "your ElevenLabs API key",
  },
];
