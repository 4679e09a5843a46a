// The SafeTrace library's stand-in (DLLSafeTrace.so): envioXML(address, XML, user, password) posts the XML to the
// address with the user and password as basic credentials and answers the service's text. It bounds the send
// itself (10 s to connect, 60 s for the answer; DLLSAFETRACE_TEMPO_RESPOSTA seconds instead when set) and then
// answers "FALHA: tempo esgotado"; any other transport failure is "FALHA: " and curl's text.
#include <curl/curl.h>
#include <cstdlib>
#include <string>

namespace {

size_t juntar(char* dados, size_t tamanho, size_t n, void* destino)
{
    static_cast<std::string*>(destino)->append(dados, tamanho * n);
    return tamanho * n;
}

long tempoResposta()
{
    const char* v = std::getenv("DLLSAFETRACE_TEMPO_RESPOSTA");
    const long s = v ? std::strtol(v, nullptr, 10) : 0;
    return s > 0 ? s : 60;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const char* envioXML(const char* endereco, const char* xml,
                                                                     const char* usuario, const char* senha)
{
    // Valid until the next call on this thread; the caller copies it at once.
    thread_local std::string resposta;
    resposta.clear();
    CURL* curl = curl_easy_init();
    if (!curl) {
        resposta = "FALHA: curl indisponível";
        return resposta.c_str();
    }
    curl_slist* cabecalhos = curl_slist_append(nullptr, "Content-Type: text/xml; charset=ISO-8859-1");
    std::string corpo;
    curl_easy_setopt(curl, CURLOPT_URL, endereco);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, xml);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabecalhos);
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_USERNAME, usuario);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, senha);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, tempoResposta());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, juntar);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &corpo);
    const CURLcode r = curl_easy_perform(curl);
    if (r == CURLE_OPERATION_TIMEDOUT)
        resposta = "FALHA: tempo esgotado";
    else if (r != CURLE_OK)
        resposta = std::string("FALHA: ") + curl_easy_strerror(r);
    else
        resposta = corpo;
    curl_slist_free_all(cabecalhos);
    curl_easy_cleanup(curl);
    return resposta.c_str();
}
