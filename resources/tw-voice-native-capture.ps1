# Recognises one utterance from the default microphone with the Windows speech engine.
#
# Prints {"text": ..., "confidence": ..., "engine": ...} and exits with 0, or explains on standard error and exits with
#   2  the speech components are missing        5  no speech within the time limit
#   3  there is no usable microphone            6  there is no recogniser for the display language
#   4  the engine did not start

param([ValidateRange(1000, 60000)] [int] $TimeoutMs = 15000)

$ErrorActionPreference = 'Stop'

# Not through PowerShell's own output, which uses the console's code page and wraps long lines.
function Write-Utf8([System.IO.Stream] $Stream, [string] $Text) {
    $bytes = [System.Text.Encoding]::UTF8.GetBytes($Text)
    $Stream.Write($bytes, 0, $bytes.Length)
    $Stream.Flush()
}

function Exit-Capture([int] $Code, [string] $Reason) {
    Write-Utf8 ([Console]::OpenStandardError()) $Reason.TrimEnd('.')
    exit $Code
}

try {
    Add-Type -AssemblyName System.Speech
    $installed = @([System.Speech.Recognition.SpeechRecognitionEngine]::InstalledRecognizers())
} catch {
    Exit-Capture 2 "The speech components could not be loaded: $($_.Exception.Message)"
}

# The same language from another region is better than none.
$culture = Get-UICulture
$recognizer = @($installed | Where-Object { $_.Culture.Name -eq $culture.Name }) +
    @($installed | Where-Object { $_.Culture.TwoLetterISOLanguageName -eq $culture.TwoLetterISOLanguageName }) |
    Select-Object -First 1
if (-not $recognizer) {
    Exit-Capture 6 "There is no speech recognizer for $($culture.Name)"
}

try {
    $engine = [System.Speech.Recognition.SpeechRecognitionEngine]::new($recognizer)
    $engine.LoadGrammar([System.Speech.Recognition.DictationGrammar]::new())
} catch {
    Exit-Capture 4 "The speech engine could not be prepared: $($_.Exception.Message)"
}

try {
    $engine.SetInputToDefaultAudioDevice()
} catch {
    Exit-Capture 3 "The microphone could not be opened: $($_.Exception.Message)"
}

# Recognize() limits only the silence before the speech, so the whole limit is kept here.
try {
    Register-ObjectEvent $engine RecognizeCompleted -SourceIdentifier Recognized
    $engine.RecognizeAsync([System.Speech.Recognition.RecognizeMode]::Single)
    $completed = Wait-Event -SourceIdentifier Recognized -Timeout ([Math]::Ceiling($TimeoutMs / 1000))
    if (-not $completed) {
        # Lets the engine finish with what it has heard so far.
        $engine.RecognizeAsyncStop()
        $completed = Wait-Event -SourceIdentifier Recognized -Timeout 2
    }
} catch {
    Exit-Capture 4 "Recognition could not be started: $($_.Exception.Message)"
}

$outcome = $completed.SourceEventArgs
if ($outcome.Error) {
    Exit-Capture 4 "Recognition failed: $($outcome.Error.Message)"
}
if (-not $outcome.Result.Text) {
    Exit-Capture 5 "No speech was recognized within $TimeoutMs ms"
}

$answer = [ordered]@{
    text       = $outcome.Result.Text
    confidence = [double] $outcome.Result.Confidence
    engine     = $recognizer.Description
}
Write-Utf8 ([Console]::OpenStandardOutput()) (ConvertTo-Json $answer -Compress)
exit 0
