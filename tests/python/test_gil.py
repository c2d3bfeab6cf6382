"""Commands run without the GIL: other Python threads go on meanwhile, and commands run side by side."""
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import corvala


def test_another_thread_runs_while_a_command_runs(sample):
    # With a switch interval this long the interpreter never takes the GIL away from a thread; the
    # counting thread can advance between the two reads below only if run() lets the GIL go.
    counter = 0
    stop = False

    def count():
        nonlocal counter
        while not stop:
            counter += 1
            time.sleep(0)  # gives the GIL back, so the test's thread can take it when it wants it

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    counting = threading.Thread(target=count)
    try:
        counting.start()
        while counter == 0:
            time.sleep(0.001)
        before = counter
        corvala.run("watershed", sample, threads=1)
        after = counter
    finally:
        stop = True
        counting.join()
        sys.setswitchinterval(interval)
    assert after > before


def test_commands_on_several_threads_give_the_serial_pictures(sample):
    jobs = [("genetic", {"random_seed": 9}), ("watershed", {}), ("edge-detect", {"mask": "kirsch"}),
            ("prototyping", {"random_seed": 2}), ("split-merge", {}), ("median", {})] * 2
    serial = [corvala.run(command, sample, **options) for command, options in jobs]
    with ThreadPoolExecutor(max_workers=4) as pool:
        parallel = list(pool.map(lambda job: corvala.run(job[0], sample, **job[1]), jobs))
    for (command, _), one, other in zip(jobs, serial, parallel):
        assert np.array_equal(one, other), command


def test_read_failures_on_several_threads_keep_their_own_messages(tmp_path):
    def message(index):
        try:
            corvala.read(tmp_path / f"missing-{index}.bmp")
        except OSError as error:
            return error.strerror
        return None

    with ThreadPoolExecutor(max_workers=4) as pool:
        messages = list(pool.map(message, range(32)))
    for index, message in enumerate(messages):
        assert message.startswith(f"Cannot open the file {tmp_path / f'missing-{index}.bmp'}.\n")
