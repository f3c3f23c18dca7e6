#include "net/http_transfer.h"

#include <algorithm>
#include <array>

#include "base/product.h"
#include "base/text.h"
#include "net/curl_api.h"
#include "net/url.h"
#include "platform/system.h"

namespace tw::net {
namespace {

using Kind = HttpError::Kind;

const Result<CurlApi>& curl_library() {
    static const auto library = load_curl().and_then([](const CurlApi& api) -> Result<CurlApi> {
        if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return fail("libcurl could not be initialised");
        return api;
    });
    return library;
}

class Transfer {
public:
    Transfer(const CurlApi& curl, const HttpRequest& request) : curl_(curl), request_(request) {}

    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    ~Transfer() {
        curl_.multi_remove_handle(multi_, easy_);
        curl_.easy_cleanup(easy_);
        curl_.multi_cleanup(multi_);
        curl_.slist_free_all(headers_);
        curl_.slist_free_all(connect_to_);
    }

    Result<Exchange, HttpError> perform() {
        if (easy_ == nullptr || multi_ == nullptr) return failure(Kind::Transport, "out of memory");
        describe_connection();
        describe_message();

        const auto code = run_until_done();
        if (!code) return failure(Kind::Stopped, "stopped");
        if (body_error_) return failure(Kind::Body, body_error_->text);
        if (*code != CURLE_OK) return failure(*code);

        Exchange exchange{std::move(response_)};
        if (const auto* target = info<char*>(CURLINFO_REDIRECT_URL)) exchange.redirect = target;
        return exchange;
    }

private:
    static long milliseconds(Duration limit) {
        return static_cast<long>(std::clamp<Duration::rep>(limit.count(), 1, INT32_MAX));
    }

    template <class T>
    void set(CURLoption option, T value) {
        curl_.easy_setopt(easy_, option, value);
    }

    template <class T>
    T info(CURLINFO which) {
        T value{};
        curl_.easy_getinfo(easy_, which, &value);
        return value;
    }

    void describe_connection() {
        set(CURLOPT_URL, request_.url.c_str());
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        set(CURLOPT_TIMEOUT_MS, milliseconds(request_.timeout));
        if (const auto limit = request_.connect_timeout) set(CURLOPT_CONNECTTIMEOUT_MS, milliseconds(*limit));
        if (const auto limit = request_.read_timeout) {
            // Less than a byte a second for that long.
            set(CURLOPT_LOW_SPEED_LIMIT, 1L);
            set(CURLOPT_LOW_SPEED_TIME,
                std::max(1L, static_cast<long>(std::chrono::ceil<std::chrono::seconds>(*limit).count())));
        }
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_QUICK_EXIT, 1L);  // Or a stop would wait for a name lookup.
        set(CURLOPT_ERRORBUFFER, error_text_.data());
        if (request_.trusted_roots) set(CURLOPT_CAINFO, to_text(*request_.trusted_roots).c_str());

        const auto url = parse_url(request_.url);
        if (request_.pinned_address || (url && url->is_loopback())) set(CURLOPT_PROXY, "");
        if (const auto& address = request_.pinned_address) {
            const auto rule =
                contains(*address, ":") ? fmt::format("::[{}]:", *address) : fmt::format("::{}:", *address);
            connect_to_ = curl_.slist_append(nullptr, rule.c_str());
            set(CURLOPT_CONNECT_TO, connect_to_);
        }
    }

    void describe_message() {
        set(CURLOPT_CUSTOMREQUEST, request_.method.c_str());
        set(CURLOPT_USERAGENT, fmt::format("{}/{}", product::kName, product::kVersion).c_str());
        if (request_.body || request_.method == "POST" || request_.method == "PUT" || request_.method == "PATCH") {
            set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body ? request_.body->size() : 0));
            set(CURLOPT_POSTFIELDS, request_.body ? request_.body->data() : "");
        }

        // A header without a value switches off libcurl's own.
        headers_ = curl_.slist_append(headers_, "Expect:");
        if (!find_header(request_.headers, "Content-Type")) headers_ = curl_.slist_append(headers_, "Content-Type:");
        for (const auto& [name, value] : request_.headers) {
            headers_ = curl_.slist_append(headers_, fmt::format("{}: {}", name, value).c_str());
        }
        set(CURLOPT_HTTPHEADER, headers_);

        set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        set(CURLOPT_HEADERDATA, this);
        set(CURLOPT_HEADERFUNCTION, &deliver<&Transfer::take_header>);
        set(CURLOPT_WRITEDATA, this);
        set(CURLOPT_WRITEFUNCTION, &deliver<&Transfer::take_body>);
    }

    /// Empty when stopped. The multi interface is used for one reason: its wait can be interrupted.
    std::optional<CURLcode> run_until_done() {
        curl_.multi_add_handle(multi_, easy_);
        const std::stop_callback wake(request_.stop, [this] { curl_.multi_wakeup(multi_); });
        // Winsock announces room for more only after a send has failed, so a long upload can miss its wake-up.
        const int longest_wait_ms = platform::kSystem == platform::System::Windows && request_.body ? 50 : 60'000;
        while (!request_.stop.stop_requested()) {
            int count = 0;
            if (curl_.multi_perform(multi_, &count) != CURLM_OK) return CURLE_FAILED_INIT;
            if (const auto* message = curl_.multi_info_read(multi_, &count)) return message->data.result;
            curl_.multi_poll(multi_, nullptr, 0, longest_wait_ms, nullptr);
        }
        return std::nullopt;
    }

    template <Result<void> (Transfer::*Take)(std::string_view)>
    static std::size_t deliver(char* bytes, std::size_t /*one*/, std::size_t size, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        const auto taken = (transfer.*Take)({bytes, size});
        if (taken) return size;
        transfer.body_error_ = taken.error();
        return CURL_WRITEFUNC_ERROR;
    }

    Result<void> take_header(std::string_view line) {
        constexpr std::size_t kMostHeaders = 1000;
        if (line.starts_with("HTTP/")) {
            // "HTTP/1.1 404 Not Found". An interim response may have come before it.
            const auto rest = trim(line.substr(std::min(line.find(' '), line.size())));
            response_ = {.status = parse_integer<int>(rest.substr(0, 3)).value_or(0),
                         .reason = std::string(trim(rest.substr(std::min<std::size_t>(3, rest.size()))))};
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            if (response_.headers.size() == kMostHeaders) return fail("the response has too many headers");
            response_.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
        }
        return {};
    }

    Result<void> take_body(std::string_view piece) {
        body_size_ += piece.size();
        if (body_size_ > request_.max_body_size) {
            return fail("the response is larger than {} bytes", request_.max_body_size);
        }
        if (request_.on_body && response_.is_success()) {
            const auto total = info<curl_off_t>(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T);
            return request_.on_body(piece, total < 0 ? std::nullopt : std::optional<std::uint64_t>(total));
        }
        response_.body += piece;
        return {};
    }

    tl::unexpected<HttpError> failure(CURLcode code) {
        const std::string cause = error_text_[0] != '\0' ? error_text_.data() : curl_.easy_strerror(code);
        if (code == CURLE_OPERATION_TIMEDOUT) return failure(Kind::Timeout, "timeout: " + cause);
        return failure(response_.status == 0 ? Kind::Transport : Kind::Body, cause);
    }

    tl::unexpected<HttpError> failure(Kind kind, std::string cause) {
        HttpError error{{}, kind, std::move(cause)};
        if (response_.status != 0) error.response = std::move(response_);
        return tl::unexpected(std::move(error));
    }

    const CurlApi& curl_;
    const HttpRequest& request_;
    CURL* easy_ = curl_.easy_init();
    CURLM* multi_ = curl_.multi_init();
    curl_slist* headers_ = nullptr;
    curl_slist* connect_to_ = nullptr;
    std::array<char, CURL_ERROR_SIZE> error_text_{};

    HttpResponse response_{.status = 0};
    std::uint64_t body_size_ = 0;
    std::optional<Error> body_error_;
};

}  // namespace

Result<Exchange, HttpError> transfer(const HttpRequest& request) {
    const auto& curl = curl_library();
    if (!curl) return tl::unexpected(HttpError{{}, Kind::Transport, curl.error().text});
    return Transfer(*curl, request).perform();
}

}  // namespace tw::net
