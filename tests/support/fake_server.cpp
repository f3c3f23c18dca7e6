/*
 * Answers each request from a table of handlers that tests may change while the server runs, and
 * records the request first, so that even one answered with 404 can be looked up later.
 */
#include "support/fake_server.h"

#include "support/results.h"

namespace tw::test {
namespace {

std::string route_of(const net::IncomingRequest& request) {
    // Without a question mark find gives npos, and substr then keeps the whole target.
    return request.method + " " + request.target.substr(0, request.target.find('?'));
}

}  // namespace

FakeServer::FakeServer()
    : server_(must(net::HttpServer::start({}, [this](const auto& request) { return answer(request); }))) {}

FakeServer::~FakeServer() {
    // Wakes the stalled handlers before the members go, as they would otherwise sleep without end.
    closing_.request_stop();
}

void FakeServer::on(const std::string& route, net::HttpServer::Handler handler) {
    routes_.lock()->insert_or_assign(route, std::move(handler));
}

void FakeServer::on(const std::string& route, int status, std::string body) {
    on(route, [response = net::HttpResponse{status, std::move(body)}](const auto&) { return response; });
}

void FakeServer::stall(const std::string& route) {
    on(route, [this](const auto&) {
        sleep_for(Duration::max(), closing_.get_token());
        return net::HttpResponse{503};
    });
}

std::string FakeServer::url() const {
    return fmt::format("http://127.0.0.1:{}", port());
}

std::vector<net::IncomingRequest> FakeServer::requests(const std::string& route) const {
    auto matching = requests();
    std::erase_if(matching, [&](const auto& request) { return route_of(request) != route; });
    return matching;
}

net::HttpResponse FakeServer::answer(const net::IncomingRequest& request) {
    requests_.lock()->push_back(request);
    // The handler runs on a copy of the table, so a stalled one does not hold the lock that on()
    // needs.
    const auto routes = routes_.copy();
    const auto route = routes.find(route_of(request));
    return route == routes.end() ? net::HttpResponse{404, R"({"detail":"Not Found"})"} : route->second(request);
}

}  // namespace tw::test
