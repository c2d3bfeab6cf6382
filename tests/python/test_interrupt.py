"""Ctrl+C while a command runs on the main thread raises KeyboardInterrupt from that call."""
import subprocess
import sys
import textwrap

from conftest import SAMPLE

# Run in a process of its own, so that a signal gone astray cannot end the test session. With this
# switch interval the helper thread can only take the GIL while run() has let it go, so SIGINT comes
# while the command runs. Python's own handler writes each signal it takes to the wake-up pipe: an
# empty pipe shows that the command's watch took it, which is what stops a command early.
SCRIPT = textwrap.dedent("""
    import os, signal, sys, threading, time
    import corvala

    image = corvala.read(sys.argv[1])
    calling = False
    wakeup, wakeup_writer = os.pipe()
    os.set_blocking(wakeup, False)
    os.set_blocking(wakeup_writer, False)
    signal.set_wakeup_fd(wakeup_writer)

    def taken_by_python():
        try:
            return len(os.read(wakeup, 16))
        except BlockingIOError:
            return 0

    def interrupt():
        while not calling:
            time.sleep(0)
        os.kill(os.getpid(), signal.SIGINT)

    sys.setswitchinterval(1000)
    helper = threading.Thread(target=interrupt)
    helper.start()
    try:
        calling = True
        corvala.run("watershed", image, threads=1)
        print("returned")
    except KeyboardInterrupt:
        print("interrupted", taken_by_python())
    helper.join()
    sys.setswitchinterval(0.005)

    try:
        os.kill(os.getpid(), signal.SIGINT)
        print("Python's handler is not back")
    except KeyboardInterrupt:
        print("Python's handler is back", taken_by_python())

    signal.signal(signal.SIGINT, lambda number, frame: print("own handler"))
    os.kill(os.getpid(), signal.SIGINT)
    print(corvala.run("invert", image[:8, :8]).shape)
""")


def test_interrupt_during_a_command():
    done = subprocess.run([sys.executable, "-c", SCRIPT, str(SAMPLE)], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == ["interrupted 0", "Python's handler is back 1", "own handler", "(8, 8, 3)"]


# _thread.interrupt_main() (what IDEs and notebooks use for their stop button) sends no signal: it
# trips Python's own flag. The command cannot end on its own within the test's time.
INTERRUPT_MAIN = textwrap.dedent("""
    import _thread, sys, threading, time
    import corvala

    image = corvala.read(sys.argv[1])[:60, :80]
    calling = False

    def interrupt():
        while not calling:
            time.sleep(0)
        _thread.interrupt_main()

    sys.setswitchinterval(1000)
    helper = threading.Thread(target=interrupt)
    helper.start()
    try:
        calling = True
        corvala.run("genetic", image, population=400, generations=100000, random_seed=1, threads=1)
        print("returned")
    except KeyboardInterrupt:
        print("interrupted")
    helper.join()
""")


def test_interrupt_main_cancels_a_command():
    done = subprocess.run([sys.executable, "-c", INTERRUPT_MAIN, str(SAMPLE)], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["interrupted"]


# The same for a recipe: the stop reaches whichever step runs, and no step after it starts.
INTERRUPT_RECIPE = INTERRUPT_MAIN.replace(
    'corvala.run("genetic", image, population=400, generations=100000, random_seed=1, threads=1)',
    'corvala.run_recipe(corvala.Recipe([("invert", {}), ("genetic", {"population": 400, "generations": 100000, '
    '"random-seed": 1}), ("median", {})]), image, threads=1)')


def test_interrupt_main_cancels_a_recipe():
    assert INTERRUPT_RECIPE != INTERRUPT_MAIN
    done = subprocess.run([sys.executable, "-c", INTERRUPT_RECIPE, str(SAMPLE)], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["interrupted"]
