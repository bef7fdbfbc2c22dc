"""The wheel carries the native library in qorel/_lib when scripts/package.sh
put one there, so its tag names the platform; the code itself is pure Python
(ctypes), hence py3-none. qorel._lib is a package of data only: it is listed
as one, since setuptools would stop picking up an unlisted folder."""
import pathlib

from setuptools import setup
from setuptools.dist import Distribution
from wheel.bdist_wheel import bdist_wheel

HERE = pathlib.Path(__file__).resolve().parent
LIB = ["qorel._lib"] if (HERE / "qorel" / "_lib").is_dir() else []


class NativeDistribution(Distribution):
    def has_ext_modules(self):
        return True


class PlatformWheel(bdist_wheel):
    def get_tag(self):
        return "py3", "none", super().get_tag()[2]


setup(distclass=NativeDistribution, cmdclass={"bdist_wheel": PlatformWheel},
      packages=["qorel"] + LIB,
      package_data={"qorel": ["py.typed"], "qorel._lib": ["*"]})
